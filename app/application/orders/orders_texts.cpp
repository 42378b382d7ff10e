/*
 * Supplies the wording of the orders browser, its detail sheet, the lookup and the back-office
 * link in Vietnamese, English and French. Each method holds its three literals and passes them
 * through ordersPick() to the AppLocalizations the struct refers to, which settles the language.
 * Nothing is cached, so a text is built anew at each call, and the struct must not outlive the
 * localizations object behind its reference. Most texts are complete sentences or labels; a few
 * take a value from the caller, either appended or put in place of a marker.
 */
#include "application/orders/orders_texts.h"

#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Decodes the literals as UTF-8, since they hold accented letters that a Latin-1 reading would
// garble. The order is Vietnamese, English, French; the three parameters share one type, so
// swapped arguments compile without complaint and show the wrong language. All three strings are
// built before pick() is called, whichever one is used.
QString ordersPick(const AppLocalizations& l, const char* vi, const char* en, const char* fr) {
    return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

}  // namespace

QString OrdersTexts::ordersTitle() const { return ordersPick(l, "Đơn hàng", "Orders", "Commandes"); }
QString OrdersTexts::refresh() const { return ordersPick(l, "Làm mới", "Refresh", "Rafraîchir"); }
// The word local stays untranslated in all three languages, as it does in the offline texts below
// except the French ones.
QString OrdersTexts::notSyncedLocal() const {
    return ordersPick(l, "Chưa đồng bộ (local)", "Not synced (local)", "Non synchronisé (local)");
}
QString OrdersTexts::searchHint() const {
    return ordersPick(l, "Tìm mã HĐ / tên khách...", "Search invoice no. / customer name...",
                      "Rechercher n° de facture / nom du client...");
}
// French uses the same word here as for search(), so the two can be told apart only in Vietnamese
// and English.
QString OrdersTexts::find() const { return ordersPick(l, "Tìm", "Find", "Rechercher"); }
// Worded for invoices; noOrderMatches() is the same sentence for orders. They are separate texts
// because French changes more than the noun: aucune facture, aucune commande.
QString OrdersTexts::noInvoiceMatches() const {
    return ordersPick(l, "Không có hóa đơn khớp bộ lọc", "No invoice matches the filter",
                      "Aucune facture ne correspond au filtre");
}
QString OrdersTexts::noOrderMatches() const {
    return ordersPick(l, "Không có đơn hàng khớp bộ lọc", "No order matches the filter",
                      "Aucune commande ne correspond au filtre");
}
QString OrdersTexts::invoiceNumber() const { return ordersPick(l, "Số hóa đơn", "Invoice number", "Numéro de facture"); }
QString OrdersTexts::orderNumber() const { return ordersPick(l, "Mã đơn hàng", "Order number", "Numéro de commande"); }
QString OrdersTexts::date() const { return ordersPick(l, "Ngày", "Date", "Date"); }
QString OrdersTexts::customer() const { return ordersPick(l, "Khách hàng", "Customer", "Client"); }
// The Vietnamese names the goods total, the figure before the discount. The English and French
// wording is close to that of amount(), which is a different figure, so the two must not be
// exchanged.
QString OrdersTexts::totalAmount() const { return ordersPick(l, "Tổng hàng", "Total Amount", "Somme totale"); }
QString OrdersTexts::invoiceDiscount() const {
    return ordersPick(l, "Chiết khấu", "Invoice Discount", "Réduction de facture");
}
QString OrdersTexts::amount() const { return ordersPick(l, "Thành tiền", "Amount", "Montant"); }
QString OrdersTexts::paid() const { return ordersPick(l, "Thanh toán", "Paid", "Payé"); }
QString OrdersTexts::status() const { return ordersPick(l, "Trạng thái", "Status", "Statut"); }
QString OrdersTexts::walkInCustomer() const { return ordersPick(l, "Khách lẻ", "Walk-in customer", "Client de passage"); }
QString OrdersTexts::savedInBrowser() const { return ordersPick(l, "Đã lưu", "Saved", "Sauvegardé"); }
// Vietnamese and English match savedInBrowser() word for word, so a mix-up of the two shows only
// when the program runs in French.
QString OrdersTexts::savedInLookup() const { return ordersPick(l, "Đã lưu", "Saved", "Enregistré"); }
// The French is feminine to agree with facture and commande; it would read wrongly beside a
// masculine noun.
QString OrdersTexts::open() const { return ordersPick(l, "Đang mở", "Open", "Ouverte"); }
QString OrdersTexts::paying() const { return ordersPick(l, "Đang thanh toán", "Paying", "Paiement en cours"); }
QString OrdersTexts::unauthorized() const {
    return ordersPick(l, "Bạn không có quyền thực hiện nghiệp vụ này.", "You are not authorized to complete this action.",
                      "Vous n'êtes pas autorisé à effectuer cette action.");
}
// The sentence tells the user to press refresh by the wording of refresh(), in French with its
// capital letter. If that label changes, this text and offlineWithoutReason() have to change with
// it.
QString OrdersTexts::partial() const {
    return ordersPick(l, "Chỉ tải được một phần từ máy chủ. Bấm làm mới để thử lại.",
                      "Only part of the data could be loaded from the server. Press refresh to try again.",
                      "Une partie seulement des données a pu être chargée depuis le serveur. Appuyez sur Rafraîchir "
                      "pour réessayer.");
}
// Each language's text ends in an open parenthesis, and the closing one with the full stop is
// added once for all three. With the reason "timeout" the English ends in "local data (timeout)."
// An empty reason would leave "()." on screen, which is why offlineWithoutReason() exists. The
// reason is appended, not substituted, so a percent sign in it stays as it is.
QString OrdersTexts::offlineWithReason(const QString& reason) const {
    return ordersPick(l, "Không tải được từ máy chủ — đang hiển thị dữ liệu local của máy này (",
                      "Could not load from the server — showing this device’s local data (",
                      "Chargement depuis le serveur impossible — affichage des données locales de cet appareil (") +
           reason + QStringLiteral(").");
}
// With no reason to show, the text gives advice instead: check the connection, then refresh.
QString OrdersTexts::offlineWithoutReason() const {
    return ordersPick(l,
                      "Không tải được từ máy chủ — đang hiển thị dữ liệu local của máy này. Kiểm tra kết nối rồi bấm "
                      "làm mới.",
                      "Could not load from the server — showing local data from this device. Check the connection, "
                      "then press refresh.",
                      "Chargement depuis le serveur impossible — affichage des données locales de cet appareil. "
                      "Vérifiez la connexion, puis appuyez sur Rafraîchir.");
}
QString OrdersTexts::notSignedIn() const { return ordersPick(l, "Chưa đăng nhập", "Not signed in", "Non connecté"); }
// Names both invoices and orders, so the one text fits either list.
QString OrdersTexts::signedOutNothingToShow() const {
    return ordersPick(l, "Chưa đăng nhập — không có hóa đơn hay đơn hàng nào để hiển thị. Hãy đăng nhập vào cửa hàng.",
                      "Not signed in — there are no invoices or orders to show. Sign in to a store.",
                      "Non connecté — aucune facture ni commande à afficher. Connectez-vous à un magasin.");
}

QString OrdersTexts::invoiceDetails() const {
    return ordersPick(l, "Chi tiết hóa đơn", "Invoice details", "Détails de la facture");
}
QString OrdersTexts::close() const { return ordersPick(l, "Đóng", "Close", "Fermer"); }
QString OrdersTexts::linesNotLoaded() const {
    return ordersPick(l, "Không tải được chi tiết dòng hàng từ máy chủ.", "Could not load the line items from the server.",
                      "Impossible de charger les lignes de la facture depuis le serveur.");
}
QString OrdersTexts::productReduction() const {
    return ordersPick(l, "Giảm giá SP", "Product reduction", "Remise produit");
}
// The tax goes by the abbreviation used in each language, so this is one label and not three
// different taxes.
QString OrdersTexts::gst() const { return ordersPick(l, "VAT", "GST", "TVA"); }
QString OrdersTexts::surcharge() const { return ordersPick(l, "Phụ thu", "Surcharge", "Surtaxe"); }
QString OrdersTexts::totalQuantity() const {
    return ordersPick(l, "Tổng số lượng", "Total quantity", "Quantité totale");
}
QString OrdersTexts::reopen() const {
    return ordersPick(l, "Mở lại đơn (chỉnh sửa / bán tiếp)", "Reopen the order (edit / keep selling)",
                      "Rouvrir la commande (modifier / continuer la vente)");
}
QString OrdersTexts::reprint() const {
    return ordersPick(l, "In lại (máy in nhiệt)", "Reprint (thermal printer)", "Réimprimer (imprimante thermique)");
}
QString OrdersTexts::a4Invoice() const { return ordersPick(l, "Hóa đơn A4", "A4 invoice", "Facture A4"); }
QString OrdersTexts::a5Invoice() const { return ordersPick(l, "Hóa đơn A5", "A5 invoice", "Facture A5"); }
QString OrdersTexts::printerSettingsNotLoaded() const {
    return ordersPick(l, "Chưa tải cấu hình máy in", "Printer settings not loaded yet",
                      "Configuration de l’imprimante non chargée");
}
QString OrdersTexts::invoiceReprinted() const {
    return ordersPick(l, "Đã in lại hóa đơn", "Invoice reprinted", "Facture réimprimée");
}
// Ends in a colon and a space, with no marker for the failure, so the detail has to be appended
// after it. The space before the French colon follows French typography.
QString OrdersTexts::pdfError() const { return ordersPick(l, "Lỗi tạo PDF: ", "PDF error: ", "Erreur PDF : "); }
QString OrdersTexts::replaceCartTitle() const {
    return ordersPick(l, "Thay giỏ hàng?", "Replace the cart?", "Remplacer le panier ?");
}
// The label replaces %1 after the language is chosen, so each of the three literals must keep its
// marker; without one the label would be missing from the question. With the label "A12" the
// English ends in "Drop them and open A12?"
QString OrdersTexts::replaceCartQuestion(const QString& label) const {
    return ordersPick(l, "Giỏ hàng đang có hàng của một đơn khác. Bỏ các dòng đó và mở %1?",
                      "The cart holds another sale's items. Drop them and open %1?",
                      "Le panier contient les articles d'une autre vente. Les abandonner et ouvrir %1 ?")
        .arg(label);
}
QString OrdersTexts::keepCart() const { return ordersPick(l, "Giữ giỏ hàng", "Keep the cart", "Garder le panier"); }
// Answers replaceCartQuestion(), with keepCart() as the refusal. The French celle-ci is feminine
// because it stands for the vente named in that question.
QString OrdersTexts::replaceCart() const { return ordersPick(l, "Mở đơn này", "Open this one", "Ouvrir celle-ci"); }

QString OrdersTexts::findInvoices() const {
    return ordersPick(l, "Tra cứu hóa đơn", "Find invoices", "Rechercher une facture");
}
QString OrdersTexts::findOrders() const {
    return ordersPick(l, "Tra cứu đơn hàng", "Find orders", "Chercher la commande");
}
QString OrdersTexts::search() const { return ordersPick(l, "Tìm kiếm", "Search", "Rechercher"); }
QString OrdersTexts::from() const { return ordersPick(l, "Từ ngày", "From", "Du"); }
QString OrdersTexts::to() const { return ordersPick(l, "Đến ngày", "To", "Au"); }
QString OrdersTexts::select() const { return ordersPick(l, "Chọn", "Select", "Choisir"); }
// The Vietnamese abbreviation means a running row number. The number of the document itself has
// its own texts, invoiceNumber() and orderNumber().
QString OrdersTexts::number() const { return ordersPick(l, "STT", "No.", "N°"); }

// The server's message stands between two separately picked halves: the first opens the
// parenthesis and the second closes it, so both must be edited together. With the message "no
// address" the English reads "back-office address (no address). Retrying will not help". As it
// tells the user not to retry, it suits a refusal that lasts, not a dropped connection.
QString OrdersTexts::backOfficeRefused(const QString& message) const {
    return ordersPick(l, "Máy chủ chưa trả được địa chỉ trang quản lý (",
                      "The server could not provide the back-office address (",
                      "Le serveur n’a pas pu fournir l’adresse de l’espace d’administration (") +
           message +
           ordersPick(l, "). Thử lại cũng vậy — cần kiểm tra cấu hình máy chủ.",
                      "). Retrying will not help — the server configuration needs checking.",
                      "). Réessayer n’y changera rien — la configuration du serveur doit être vérifiée.");
}
// The counterpart of backOfficeRefused() for a failure that may pass: it sends the user to the
// network connection and invites another try.
QString OrdersTexts::backOfficeUnavailable() const {
    return ordersPick(l, "Chưa lấy được địa chỉ trang quản lý từ máy chủ. Kiểm tra kết nối mạng rồi thử lại.",
                      "Could not get the back-office address from the server. Check the network connection and try "
                      "again.",
                      "Impossible d’obtenir l’adresse de l’espace d’administration depuis le serveur. Vérifiez la "
                      "connexion réseau et réessayez.");
}
// Here a retry makes sense only after a new sign-in, so the text asks for that first.
QString OrdersTexts::backOfficeNoHandOff() const {
    return ordersPick(l,
                      "Chưa bàn giao được phiên đăng nhập sang trang quản lý. Hãy đăng nhập lại trên máy bán hàng rồi "
                      "thử lại.",
                      "The signed-in session could not be handed over to the back office. Sign in again on this "
                      "terminal, then try again.",
                      "La session connectée n’a pas pu être transmise à l’espace d’administration. Reconnectez-vous "
                      "sur cette caisse, puis réessayez.");
}
// The address comes last, with no punctuation after it, so the user can read or copy it exactly
// and open the page by hand.
QString OrdersTexts::browserNotOpened(const QString& address) const {
    return ordersPick(l, "Không mở được trình duyệt. Địa chỉ: ", "Could not open the browser. Address: ",
                      "Impossible d’ouvrir le navigateur. Adresse : ") +
           address;
}
// Shows the failure where browserNotOpened() shows the address; the two differ only in the words
// before the colon.
QString OrdersTexts::browserFailed(const QString& failure) const {
    return ordersPick(l, "Không mở được trình duyệt: ", "Could not open the browser: ",
                      "Impossible d’ouvrir le navigateur : ") +
           failure;
}

}  // namespace vyk
