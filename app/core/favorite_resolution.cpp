/*
 * Matches a favourites list with the products on the terminal and words the messages about what is
 * missing. The count from resolveFavoriteGroup is what the two message functions take: one for a
 * list shown in part, the other for a list that shows nothing.
 */
#include "core/favorite_resolution.h"

#include "l10n/app_localizations.h"

namespace vyk {

FavoriteResolution resolveFavoriteGroup(const QStringList& productIds, const QHash<QString, Product>& downloaded) {
    FavoriteResolution resolution;
    // Each occurrence of an id counts: "a", "x", "x" with only "a" downloaded gives one product
    // and missing 2.
    for (const QString& id : productIds) {
        const auto found = downloaded.constFind(id);
        if (found != downloaded.cend())
            resolution.products.append(*found);
        else
            ++resolution.missing;
    }
    return resolution;
}

std::optional<QString> favoritePartialNotice(int missing, const AppLocalizations& l10n) {
    if (missing == 0) return std::nullopt;
    // The number goes in after the language is picked, so each translation can place {n} where its
    // grammar wants it.
    return l10n
        .pick(QStringLiteral("Thiếu {n} món chưa tải về máy — bấm ⚙ > Cập nhật dữ liệu."),
              QStringLiteral("{n} item(s) are missing from this device — tap ⚙ > Update data."),
              QStringLiteral("{n} article(s) manquent sur cet appareil — appuyez sur ⚙ > Mettre à jour les données."))
        .replace(QLatin1String("{n}"), QString::number(missing));
}

QString favoriteEmptyMessage(const QString& listName, int missing, const AppLocalizations& l10n) {
    // An empty screen has two causes with different remedies. With missing above 0 the list has
    // items and the data needs updating; otherwise the list itself is empty and must be edited.
    // The second wording has no {n}, so the count replacement leaves it unchanged.
    QString text =
        missing > 0
            ? l10n.pick(
                  QStringLiteral(
                      "Danh sách \"{name}\" có {n} món nhưng máy chưa tải về.\nBấm ⚙ > Cập nhật dữ liệu rồi mở lại."),
                  QStringLiteral("The \"{name}\" list has {n} item(s) this device has not downloaded.\nTap ⚙ > Update "
                                 "data, then open it again."),
                  QStringLiteral("La liste « {name} » contient {n} article(s) que cet appareil n’a pas "
                                 "téléchargés.\nAppuyez sur ⚙ > Mettre à jour les données, puis rouvrez-la."))
            : l10n.pick(
                  QStringLiteral("Danh sách \"{name}\" chưa có món.\nVào Cài đặt > Sửa danh sách ưa thích để thêm."),
                  QStringLiteral(
                      "The \"{name}\" list has no items yet.\nGo to Settings > Edit favourites to add some."),
                  QStringLiteral("La liste « {name} » ne contient encore aucun article.\nAllez dans Paramètres > "
                                 "Modifier favoris pour en ajouter."));
    // The count first: a list name holding "{n}" stays as typed.
    text.replace(QLatin1String("{n}"), QString::number(missing));
    return text.replace(QLatin1String("{name}"), listName);
}

}  // namespace vyk
