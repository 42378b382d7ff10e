/*
 * Holds the texts of the counter actions in one table and answers from it which keys exist, what
 * an action is called and how a refusal reads. The verdict itself does not use the table: it asks
 * the permission set first and the store parameters second. The refusal message looks up name and
 * verb by the same key, so both come from one row. An unknown key is no error here: it stands in
 * for its own name and verb, and would appear as such in the message.
 */
#include "core/counter/counter_permission_set.h"

#include "domain/params/system_params.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

// One action's texts. Both arrays are read by position and passed to l10n.pick in that order, so
// every row must keep the languages in the same places.
struct KeyTexts {
    const char* key;
    QString name[3];  // vi, en, fr
    // Lower case because the verb continues a sentence, after "then" in the refusal message.
    QString verb[3];
};

// In the order of the full list an owner carries.
const std::vector<KeyTexts>& keyTexts() {
    // Built once, on the first call, and never changed afterwards. The row order is visible
    // outside, since allCounterKeys() returns the keys in just this order.
    static const std::vector<KeyTexts> table{
        {"counter.sell",
         {QStringLiteral("Bán hàng và thu tiền"), QStringLiteral("Sell and take payment"),
          QStringLiteral("Vendre et encaisser")},
         {QStringLiteral("thu tiền"), QStringLiteral("take payment"), QStringLiteral("encaisser")}},
        {"counter.discount",
         {QStringLiteral("Giảm giá trên hoá đơn"), QStringLiteral("Discount on invoice"),
          QStringLiteral("Remise sur facture")},
         {QStringLiteral("giảm giá"), QStringLiteral("apply the discount"), QStringLiteral("appliquer la remise")}},
        {"counter.edit_price",
         {QStringLiteral("Sửa giá bán trên dòng"), QStringLiteral("Edit line price"),
          QStringLiteral("Modifier le prix de la ligne")},
         {QStringLiteral("sửa giá"), QStringLiteral("edit the price"), QStringLiteral("modifier le prix")}},
        {"counter.void_draft",
         {QStringLiteral("Huỷ đơn đang lập"), QStringLiteral("Cancel current order"),
          QStringLiteral("Annuler la commande en cours")},
         {QStringLiteral("huỷ đơn"), QStringLiteral("cancel the order"), QStringLiteral("annuler la commande")}},
        {"counter.return",
         {QStringLiteral("Trả hàng"), QStringLiteral("Returns"), QStringLiteral("Retours")},
         {QStringLiteral("nhận trả hàng"), QStringLiteral("accept the return"), QStringLiteral("accepter le retour")}},
        {"counter.open_drawer",
         {QStringLiteral("Mở két không bán"), QStringLiteral("Open drawer without sale"),
          QStringLiteral("Ouvrir le tiroir sans vente")},
         {QStringLiteral("mở két"), QStringLiteral("open the drawer"), QStringLiteral("ouvrir le tiroir")}},
        {"counter.view_others",
         {QStringLiteral("Xem hoá đơn của nhân viên khác"), QStringLiteral("View other staff's invoices"),
          QStringLiteral("Voir les factures des autres employés")},
         {QStringLiteral("xem hoá đơn"), QStringLiteral("view the invoices"), QStringLiteral("voir les factures")}},
        {"counter.close_session",
         {QStringLiteral("Kết ca"), QStringLiteral("Close shift"), QStringLiteral("Clôturer la caisse")},
         {QStringLiteral("kết ca"), QStringLiteral("close the shift"), QStringLiteral("clôturer la caisse")}},
    };
    return table;
}

// Finds a row by exact, case-sensitive key. The pointer leads into the static table, so it stays
// valid after the call; callers must handle null for an unknown key.
const KeyTexts* textsOf(const QString& key) {
    for (const auto& entry : keyTexts())
        if (key == QLatin1String(entry.key)) return &entry;
    return nullptr;
}

}  // namespace

QStringList allCounterKeys() {
    QStringList keys;
    for (const auto& entry : keyTexts()) keys.append(QLatin1String(entry.key));
    return keys;
}

QString counterPermissionName(const QString& key, const AppLocalizations& l10n) {
    const KeyTexts* texts = textsOf(key);
    return texts ? l10n.pick(texts->name[0], texts->name[1], texts->name[2]) : key;
}

QString counterVerb(const QString& key, const AppLocalizations& l10n) {
    const KeyTexts* texts = textsOf(key);
    return texts ? l10n.pick(texts->verb[0], texts->verb[1], texts->verb[2]) : key;
}

CounterVerdict counterVerdict(const CounterPermissionSet& set, const QString& key, const SystemParams& params) {
    // The role is checked first: someone without "counter.return" in a store that takes no returns
    // gets deniedByRole, not deniedByStoreParam.
    if (!set.can(key)) return CounterVerdict::deniedByRole;
    // Returns are the one action that a store parameter can refuse; for the other keys the set
    // alone decides.
    if (key == QLatin1String("counter.return") && !params.sellReturn) return CounterVerdict::deniedByStoreParam;
    return CounterVerdict::allowed;
}

// With role "Cashier" and key "counter.return" the English text is "Role Cashier does not have the
// permission Returns." In counter mode it goes on with "Someone with the permission taps Switch
// person, then accept the return."
QString counterDeniedMessage(const QStringList& roleNames, const QString& key, const AppLocalizations& l10n,
                             bool counterMode) {
    const QString name = counterPermissionName(key, l10n);
    const QString verb = counterVerb(key, l10n);
    const QString roles = roleNames.join(QStringLiteral(", "));
    // Name and verb are already in the current language, and pick then selects the sentence around
    // them, so the two parts agree.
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
