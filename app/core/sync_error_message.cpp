#include "core/sync_error_message.h"

#include <QRegularExpression>
#include <QUrl>
#include <vector>

#include "core/error_handling.h"
#include "data/remote/http_error.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

struct Texts {
    QString vi;
    QString en;
    QString fr;
    QString in(const AppLocalizations& l10n) const { return l10n.pick(vi, en, fr); }
};

struct FixedText {
    QString code;
    Texts texts;
};

#define T(s) QStringLiteral(s)

const Texts kUnknown{T("Lỗi không rõ"), T("Unknown error"), T("Erreur inconnue")};
const Texts kLostConnection{T("Mất kết nối tới máy chủ — máy tự gửi lại khi có mạng"),
                            T("Lost connection to the server — will resend automatically when back online"),
                            T("Connexion au serveur perdue — renvoi automatique dès le retour du réseau")};

QString notResponding(const AppLocalizations& l10n, const QString& inside) {
    return l10n.pick(T("Máy chủ tạm thời không phản hồi (") + inside + T(") — máy tự gửi lại"),
                     T("The server is temporarily not responding (") + inside + T(") — will resend automatically"),
                     T("Le serveur ne répond pas temporairement (") + inside + T(") — renvoi automatique"));
}

const std::vector<FixedText>& fixedTexts() {
    static const std::vector<FixedText> table{
        {T("error_order_invalid_detail_price"),
         {T("Giá sản phẩm/dịch vụ không hợp lệ"), T("Invalid product/service price"),
          T("Prix du produit/service invalide")}},
        {T("error_invoice_insufficient_stock_balance"),
         {T("Máy chủ từ chối vì tồn kho hiện tại trên BO không đủ cho hoá đơn, trong khi cửa hàng đang tắt \"Bán âm\". "
            "Hoá đơn đã thu tiền nhưng CHƯA lên BO. Để đẩy lên: vào BO → Cấu hình cửa hàng, bật \"Bán âm\", bấm Sửa "
            "lỗi "
            "/ Làm mới ở đây, xong tắt lại; hoặc nhập kho / kiểm kê cho đủ tồn rồi bấm Sửa lỗi."),
          T("The server rejected it: the current stock on hand in BO is not enough for this invoice while \"Sell "
            "negative\" is off for the store. The sale was paid but is NOT on BO yet. To push it: in BO → Store "
            "settings turn on \"Sell negative\", press Fix errors / Refresh here, then turn it off again; or receive "
            "stock / do a stock count first, then press Fix errors."),
          T("Le serveur l'a refusée : le stock actuel dans BO ne suffit pas pour cette facture alors que « Vente à "
            "stock négatif » est désactivée pour le magasin. La vente est encaissée mais PAS encore sur BO. Pour "
            "l'envoyer : dans BO → Configuration du magasin, activez « Vente à stock négatif », appuyez sur Corriger "
            "/ Actualiser ici, puis désactivez-la ; ou faites une entrée de stock / un inventaire, puis Corriger.")}},
        {T("error_invoice_customer_loan_limit_exceeded"),
         {T("Vượt hạn mức công nợ của khách hàng"), T("Customer credit limit exceeded"),
          T("Limite de créance du client dépassée")}},
        {T("error_invoice_loan_requires_customer"),
         {T("Khách lẻ không được ghi nợ. Hoá đơn còn nợ thì phải chọn khách hàng cụ thể (hoặc khách trả đủ tiền). Hoá "
            "đơn CHƯA lên BO: mở lại hoá đơn, chọn khách hàng rồi Lưu."),
          T("A walk-in customer cannot buy on credit. An invoice with an outstanding balance needs a named customer "
            "(or full payment). The invoice is NOT on BO yet: reopen it, choose a customer and Save."),
          T("Un client de passage ne peut pas acheter à crédit. Une facture avec un reste dû exige un client nommé "
            "(ou un paiement complet). La facture n'est PAS encore sur le BO : rouvrez-la, choisissez un client puis "
            "Enregistrez.")}},
        {T("error_cash_invalid_invoice_type"),
         {T("Loại chứng từ không hợp lệ"), T("Invalid document type"), T("Type de document invalide")}},
        {T("error_update_invoice_invalid"),
         {T("Hoá đơn không cho phép cập nhật"), T("This invoice cannot be updated"),
          T("Cette facture ne peut pas être modifiée")}},
        {T("error_update_invoice_not_found"),
         {T("Không tìm thấy hoá đơn trên máy chủ"), T("Invoice not found on the server"),
          T("Facture introuvable sur le serveur")}},
        {T("error_delete_invoice_not_found"),
         {T("Không tìm thấy hoá đơn trên máy chủ"), T("Invoice not found on the server"),
          T("Facture introuvable sur le serveur")}},
        {T("error_permission_denied"),
         {T("Bạn không có quyền sửa hoá đơn đã lưu — chỉ chủ hoặc quản lý sửa được. Bản sửa không được gửi lên máy "
            "chủ"),
          T("You are not allowed to edit a saved invoice — only the owner or a manager can. The edit was not sent to "
            "the server"),
          T("Vous n'êtes pas autorisé à modifier une facture enregistrée — réservé au propriétaire ou à un gérant. La "
            "modification n'a pas été envoyée au serveur")}},
        {T("error_create_invoice_dedupe_lock_timeout"),
         {T("Máy chủ đang bận xử lý chứng từ khác — thử lại"),
          T("The server is busy with another document — try again"),
          T("Le serveur traite un autre document — réessayez")}},
        {T("error_next_transaction_code_lock_timeout"),
         {T("Máy chủ đang bận cấp mã chứng từ — thử lại"),
          T("The server is busy issuing a document number — try again"),
          T("Le serveur attribue un numéro de document — réessayez")}},
        {T("error_update_product_balance_lock_timeout"),
         {T("Máy chủ đang bận cập nhật tồn kho — thử lại"), T("The server is busy updating stock — try again"),
          T("Le serveur met à jour le stock — réessayez")}},
        {T("error_update_customer_balance_lock_timeout"),
         {T("Máy chủ đang bận cập nhật công nợ — thử lại"),
          T("The server is busy updating customer balances — try again"),
          T("Le serveur met à jour les créances — réessayez")}},
        {T("server_error_access_database"),
         {T("Máy chủ không truy cập được dữ liệu — thử lại"), T("The server could not reach its data — try again"),
          T("Le serveur n’a pas pu accéder à ses données — réessayez")}},
        {T("server_error_unknown"),
         {T("Máy chủ gặp lỗi không xác định — thử lại"), T("The server hit an unknown error — try again"),
          T("Le serveur a rencontré une erreur inconnue — réessayez")}},
        {T("Unauthorized."),
         {T("Phiên đăng nhập đã hết hạn — đăng nhập lại để đồng bộ"),
          T("Your sign-in session has expired — sign in again to sync"),
          T("Votre session a expiré — reconnectez-vous pour synchroniser")}},
        {T("pos_error_duplicate_id_regenerated"),
         {T("EntityId trùng — đã cấp id mới, gửi lại"), T("Duplicate EntityId — a new id was issued, resending"),
          T("EntityId en double — un nouvel id a été attribué, renvoi en cours")}},
        {T("pos_error_duplicate_code_regenerated"),
         {T("Trùng mã trên server — đã cấp mã mới, gửi lại"),
          T("Duplicate number on the server — a new number was issued, resending"),
          T("Numéro en double sur le serveur — un nouveau numéro a été attribué, renvoi en cours")}},
        {T("pos_error_duplicate_id_persists"),
         {T("Vẫn trùng EntityId trên server sau nhiều lần cấp lại — cần kiểm tra dữ liệu"),
          T("EntityId still collides on the server after several reissues — the data needs checking"),
          T("EntityId toujours en double sur le serveur après plusieurs réattributions — vérifiez les données")}},
        {T("pos_error_duplicate_code_persists"),
         {T("Vẫn trùng mã chứng từ trên server sau nhiều lần cấp lại — cần kiểm tra dữ liệu"),
          T("The document number still collides on the server after several reissues — the data needs checking"),
          T("Le numéro de document est toujours en double sur le serveur après plusieurs réattributions — vérifiez "
            "les données")}},
        {T("pos_error_entity_id_unreadable"),
         {T("Không đọc được EntityId từ phản hồi"), T("Could not read EntityId from the response"),
          T("Impossible de lire EntityId dans la réponse")}},
        {T("pos_error_pair_rejected"),
         {T("Server từ chối (pair error)"), T("The server rejected it (pair error)"),
          T("Le serveur a refusé (pair error)")}},
        {T("pos_error_duplicate_order_code"),
         {T("Trùng mã đơn hàng trên server"), T("Duplicate order number on the server"),
          T("Numéro de commande en double sur le serveur")}},
        {T("pos_error_duplicate_order_id"),
         {T("Trùng OrderId — đang cấp id mới, gửi lại"), T("Duplicate OrderId — issuing a new id and resending"),
          T("OrderId en double — nouvel id attribué, renvoi en cours")}},
        {T("pos_error_order_rejected"),
         {T("Server từ chối đơn hàng"), T("The server rejected the order"), T("Le serveur a refusé la commande")}},
        {T("pos_error_duplicate_invoice_id"),
         {T("Trùng InvoiceId — đang cấp id mới, gửi lại"), T("Duplicate InvoiceId — issuing a new id and resending"),
          T("InvoiceId en double — nouvel id attribué, renvoi en cours")}},
        {T("pos_error_duplicate_invoice_code"),
         {T("Trùng InvoiceCode trên server"), T("Duplicate InvoiceCode on the server"),
          T("InvoiceCode en double sur le serveur")}},
        {T("pos_error_invoice_rejected"),
         {T("Server từ chối hóa đơn"), T("The server rejected the invoice"), T("Le serveur a refusé la facture")}},
        {T("pos_error_empty_response"),
         {T("Phản hồi rỗng — chưa xác nhận lưu"), T("Empty response — the save is not confirmed"),
          T("Réponse vide — l’enregistrement n’est pas confirmé")}},
        {T("pos_error_invalid_response"), {T("Phản hồi không hợp lệ"), T("Invalid response"), T("Réponse invalide")}},
        {T("pos_error_auth_expired"),
         {T("Phiên đăng nhập đã hết hạn — đăng nhập lại để đồng bộ"),
          T("Your sign-in session has expired — sign in again to sync"),
          T("Votre session a expiré — reconnectez-vous pour synchroniser")}},
        {T("pos_error_waiting_session_order"),
         {T("Chờ các chứng từ trước trong ca lên máy chủ"),
          T("Waiting for earlier documents of the shift to reach the server"),
          T("En attente des documents précédents de la session de caisse")}},
        {T("pos_error_waiting_source_order"),
         {T("Chờ đơn gốc lên máy chủ trước"), T("Waiting for the source order to reach the server first"),
          T("En attente de l'envoi préalable de la commande d'origine")}},
        {T("pos_error_order_cancel_denied"),
         {T("Máy chủ không cho tài khoản này hủy đơn — đơn vẫn còn trên BO. Nhờ chủ hoặc quản lý bật \"NVBH được giảm "
            "số "
            "lượng, hủy đơn hàng\" trong Thiết lập cửa hàng trên BO (đơn đã in tạm tính: nhóm \"Đơn hàng đã in tính "
            "tiền\") rồi bấm \"Đồng bộ ngay\", hoặc xoá đơn trên BO"),
          T("The server did not allow this account to cancel the order — it is still on BO. Ask the owner or a "
            "manager to turn on \"NVBH được giảm số lượng, hủy đơn hàng\" in the store settings on BO (orders with a "
            "printed bill: the \"Đơn hàng đã in tính tiền\" group), then press \"Sync now\", or delete the order on "
            "BO"),
          T("Le serveur n'a pas autorisé ce compte à annuler la commande — elle est toujours sur le BO. Demandez au "
            "propriétaire ou à un gérant d'activer « NVBH được giảm số lượng, hủy đơn hàng » dans les paramètres du "
            "magasin sur le BO (commande dont l'addition est imprimée : groupe « Đơn hàng đã in tính tiền »), puis "
            "appuyez sur « Synchroniser maintenant », ou supprimez la commande sur le BO")}},
        {T("pos_error_permission_denied"),
         {T("Máy chủ từ chối: tài khoản đang đăng nhập không có quyền làm việc này ở cửa hàng. Nhờ chủ hoặc quản lý "
            "kiểm "
            "tra phân quyền rồi bấm \"Đồng bộ ngay\""),
          T("Rejected by the server: the signed-in account is not allowed to do this at the store. Ask the owner or a "
            "manager to check the permissions, then press \"Sync now\""),
          T("Refusé par le serveur : le compte connecté n'a pas le droit de faire cela dans ce magasin. Demandez au "
            "propriétaire ou à un gérant de vérifier les droits, puis appuyez sur « Synchroniser maintenant »")}},
        {T("pos_error_network_unavailable"), kLostConnection},
    };
    return table;
}

/// Step 2: the HTTP client's own description of a failed request.
std::optional<QString> transportText(const QString& text, const AppLocalizations& l10n) {
    static const QString kTypeName = T("HttpError");
    if (!text.startsWith(kTypeName)) return std::nullopt;
    static const QRegularExpression status(T(R"(status code of (\d{3})\b)"));
    const auto match = status.match(text);
    if (match.hasMatch()) {
        const int code = match.captured(1).toInt();
        if (code >= 500) return notResponding(l10n, T("HTTP ") + match.captured(1));
        return std::nullopt;
    }
    static const QRegularExpression kind(T(R"(^HttpError \[([^\]]*)\])"));
    const auto bracket = kind.match(text);
    const bool connectionKind = bracket.hasMatch() && bracket.captured(1).startsWith(T("connection"));
    if (connectionKind || text.contains(T("timeout]")) || text.contains(T("socket"), Qt::CaseInsensitive)) {
        return kLostConnection.in(l10n);
    }
    return std::nullopt;
}

QString detailsAfter(const QString& text, const QString& code) {
    QString rest = text.mid(text.indexOf(code) + code.size());
    qsizetype start = 0;
    while (start < rest.size() &&
           (rest[start].isSpace() || rest[start] == QChar(0x2014) || rest[start] == ':' || rest[start] == '-')) {
        ++start;
    }
    return rest.mid(start);
}

/// Step 3: codes whose text is built from the details after them.
std::optional<QString> detailedText(const QString& text, const AppLocalizations& l10n) {
    static const QString debt = T("error_invoice_collected_debt");
    static const QString noSaleRight = T("pos_error_no_sale_right_at_store");
    static const QString unavailable = T("pos_error_server_unavailable");
    if (text.contains(debt)) {
        QStringList codes;
        for (const QString& piece : detailsAfter(text, debt).split(',')) {
            if (!piece.trimmed().isEmpty()) codes.push_back(piece.trimmed());
        }
        const QString joined = codes.join(T(", "));
        return l10n
            .pick(T("Không được sửa hoá đơn đã được thu nợ ở phiếu thu ") + joined,
                  T("Do not revise the bill that has been debited on the receipt ") + joined,
                  T("Ne révisez pas la facture qui a été débitée sur le reçu ") + joined)
            .trimmed();
    }
    if (text.contains(noSaleRight)) {
        const QString details = detailsAfter(text, noSaleRight);
        const qsizetype bar = details.lastIndexOf('|');
        const QString store = (bar < 0 ? details : details.left(bar)).trimmed();
        const QString account = bar < 0 ? QString() : details.mid(bar + 1).trimmed();
        return l10n.pick(
            T("Chứng từ này lập ở cửa hàng ") + store + T(" — tài khoản ") + account +
                T(" không có quyền bán ở cửa hàng đó. Nhờ chủ cửa hàng cấp vai bán hàng (NVBH, NVTN hoặc QLCH) ở ") +
                store + T(" cho tài khoản ") + account + T(" trên trang quản lý, rồi đăng nhập lại tài khoản ") +
                account + T(" và bấm \"Sửa lỗi\" — đăng nhập tài khoản khác không gửi hộ được"),
            T("This document was made at store ") + store + T(" — account ") + account +
                T(" has no sales permission there. Ask the owner to give account ") + account +
                T(" a sales role (NVBH, NVTN or QLCH) at ") + store + T(" in the back office, then sign in again as ") +
                account + T(" and press \"Fix error\" — another account cannot send it on their behalf"),
            T("Ce document a été établi au magasin ") + store + T(" — le compte ") + account +
                T(" n'a pas le droit de vendre dans ce magasin. Demandez au propriétaire d'attribuer au compte ") +
                account + T(" un rôle de vente (NVBH, NVTN ou QLCH) au magasin ") + store +
                T(" dans le back-office, puis reconnectez-vous avec ") + account +
                T(" et appuyez sur « Corriger l'erreur » — un autre compte ne peut pas l'envoyer à sa place"));
    }
    if (text.contains(unavailable)) return notResponding(l10n, detailsAfter(text, unavailable).trimmed());
    return std::nullopt;
}

QString cut(const QString& text) {
    return text.size() >= 61 ? text.left(60) + QChar(0x2026) : text;
}

std::optional<QString> hostOf(const HttpError& error) {
    const QUrl url = error.request().url();
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    QString host = url.host();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort) host += ':' + QString::number(url.port());
    return host;
}

}  // namespace

QString syncErrorMessage(const std::optional<QString>& raw, const AppLocalizations* l10n) {
    const AppLocalizations& texts = l10n ? *l10n : appL10n();
    const QString text = raw.value_or(QString()).trimmed();
    if (text.isEmpty()) return kUnknown.in(texts);
    if (auto transport = transportText(text, texts)) return *transport;
    if (auto detailed = detailedText(text, texts)) return *detailed;
    const FixedText* best = nullptr;
    for (const FixedText& entry : fixedTexts()) {
        if (!text.contains(entry.code)) continue;
        if (!best || entry.code.size() > best->code.size()) best = &entry;
    }
    return best ? best->texts.in(texts) : text;
}

QString serverErrorReason(const AppLocalizations& l10n, std::exception_ptr failure) {
    const QString own = exceptionText(failure);
    const HttpError* error = nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& e) {
        error = &e;
    } catch (...) {
    }
    // The exception object outlives the handler: `failure` keeps it.
    if (!error) return cut(own);
    const auto host = hostOf(*error);
    if (!host) return cut(own);
    const bool tls = error->cause() == HttpErrorCause::tls;
    const bool lookup = error->cause() == HttpErrorCause::hostNotFound;
    const QString timeout =
        l10n.pick(T("máy chủ ") + *host + T(" không phản hồi kịp — mạng chậm hoặc chập chờn"),
                  T("the server ") + *host + T(" did not respond in time — the network is slow or unstable"),
                  T("le serveur ") + *host + T(" n’a pas répondu à temps — réseau lent ou instable"));
    const QString certificate = l10n.pick(
        T("máy này không chấp nhận chứng chỉ bảo mật của ") + *host + T(" — kiểm tra ngày giờ của máy"),
        T("this device does not accept the security certificate of ") + *host + T(" — check the device date and time"),
        T("cet appareil refuse le certificat de sécurité de ") + *host +
            T(" — vérifiez la date et l’heure de l’appareil"));
    const QString dns = l10n.pick(T("máy này không tra được địa chỉ máy chủ ") + *host +
                                      T(" (lỗi DNS) — kiểm tra Wi-Fi/4G của máy có vào được Internet không"),
                                  T("this device cannot look up the server address ") + *host +
                                      T(" (DNS error) — check that its Wi-Fi/4G can reach the Internet"),
                                  T("cet appareil ne parvient pas à résoudre l’adresse du serveur ") + *host +
                                      T(" (erreur DNS) — vérifiez que son Wi-Fi/4G accède à Internet"));
    switch (error->kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout:
            return timeout;
        case HttpErrorKind::badCertificate:
            return certificate;
        case HttpErrorKind::badResponse:
            if (error->hasReply()) {
                const QString status = QString::number(error->statusCode());
                return l10n.pick(T("máy chủ ") + *host + T(" trả lỗi HTTP ") + status,
                                 T("the server ") + *host + T(" returned HTTP error ") + status,
                                 T("le serveur ") + *host + T(" a renvoyé l’erreur HTTP ") + status);
            }
            return cut(own);
        case HttpErrorKind::connectionError:
            if (lookup) return dns;
            if (tls) return certificate;
            return l10n.pick(T("máy này không kết nối được tới máy chủ ") + *host +
                                 T(" — kiểm tra Wi-Fi/4G hoặc tường lửa của mạng"),
                             T("this device cannot connect to the server ") + *host +
                                 T(" — check the Wi-Fi/4G or the network firewall"),
                             T("cet appareil ne parvient pas à se connecter au serveur ") + *host +
                                 T(" — vérifiez le Wi-Fi/4G ou le pare-feu du réseau"));
        case HttpErrorKind::unknown:
            if (tls) return certificate;
            if (lookup) return dns;
            return cut(own);
        case HttpErrorKind::cancel:
            return cut(own);
    }
    return cut(own);
}

#undef T

}  // namespace vyk
