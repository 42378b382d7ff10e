#include "core/counter/counter_permission_set.h"

#include "domain/params/system_params.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

struct KeyTexts {
    const char* key;
    QString name[2];  // vi, en (French shows the English)
    QString verb[2];
};

const std::vector<KeyTexts>& keyTexts() {
    static const std::vector<KeyTexts> table{
        {"counter.sell",
         {QStringLiteral("Bán hàng và thu tiền"), QStringLiteral("Sell and take payment")},
         {QStringLiteral("thu tiền"), QStringLiteral("take payment")}},
        {"counter.discount",
         {QStringLiteral("Giảm giá trên hoá đơn"), QStringLiteral("Discount on invoice")},
         {QStringLiteral("giảm giá"), QStringLiteral("apply the discount")}},
        {"counter.edit_price",
         {QStringLiteral("Sửa giá dòng"), QStringLiteral("Edit line price")},
         {QStringLiteral("sửa giá"), QStringLiteral("edit the price")}},
        {"counter.void_draft",
         {QStringLiteral("Huỷ đơn đang làm"), QStringLiteral("Cancel current order")},
         {QStringLiteral("huỷ đơn"), QStringLiteral("cancel the order")}},
        {"counter.return",
         {QStringLiteral("Trả hàng"), QStringLiteral("Returns")},
         {QStringLiteral("nhận trả hàng"), QStringLiteral("accept the return")}},
        {"counter.open_drawer",
         {QStringLiteral("Mở két không bán"), QStringLiteral("Open drawer without sale")},
         {QStringLiteral("mở két"), QStringLiteral("open the drawer")}},
        {"counter.view_others",
         {QStringLiteral("Xem hoá đơn của nhân viên khác"), QStringLiteral("View other staff's invoices")},
         {QStringLiteral("xem hoá đơn"), QStringLiteral("view the invoices")}},
        {"counter.close_session",
         {QStringLiteral("Đóng ca"), QStringLiteral("Close shift")},
         {QStringLiteral("đóng ca"), QStringLiteral("close the shift")}},
    };
    return table;
}

}  // namespace

CounterVerdict counterVerdict(const CounterPermissionSet& set, const QString& key, const SystemParams& params) {
    if (!set.can(key)) return CounterVerdict::deniedByRole;
    if (key == QLatin1String("counter.return") && !params.sellReturn) return CounterVerdict::deniedByStoreParam;
    return CounterVerdict::allowed;
}

QString counterDeniedMessage(const QStringList& roleNames, const QString& key, const AppLocalizations& l10n,
                             bool counterMode) {
    QString name = key;
    QString verb = key;
    for (const auto& entry : keyTexts()) {
        if (key == QLatin1String(entry.key)) {
            name = l10n.pick(entry.name[0], entry.name[1]);
            verb = l10n.pick(entry.verb[0], entry.verb[1]);
        }
    }
    const QString roles = roleNames.join(QStringLiteral(", "));
    QString text =
        l10n.pick(QStringLiteral("Vai trò ") + roles + QStringLiteral(" chưa có quyền ") + name + '.',
                  QStringLiteral("Role ") + roles + QStringLiteral(" does not have the permission ") + name + '.',
                  QStringLiteral("Le rôle ") + roles + QStringLiteral(" n'a pas l'autorisation ") + name + '.');
    if (counterMode) {
        text += ' ' +
                l10n.pick(QStringLiteral("Người có quyền bấm Đổi người rồi ") + verb + '.',
                          QStringLiteral("Someone with the permission taps Switch person, then ") + verb + '.',
                          QStringLiteral("Une personne autorisée appuie sur Changer de personne, puis ") + verb + '.');
    }
    return text;
}

}  // namespace vyk
