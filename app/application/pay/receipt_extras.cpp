/*
 * Gathers what a printed sale needs beyond its own fields and prints it on A4 or A5. One part
 * completes the document before printing: the seller's name from the staff list or the session,
 * and the member's points. The other part builds the page, the texts and the payment QR, and hands
 * a layout function to the sheet printer. A failed staff or points lookup is logged and leaves the
 * extra out or to a fallback, so it does not stop the receipt, while a printer error becomes a
 * failed report with a message.
 */
#include "application/pay/receipt_extras.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>

#include "core/money_format.h"
#include "core/receipt_texts.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/qr/emvco_qr.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/print_errors.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Blank text counts as absent, which lets the callers chain fallbacks without testing for spaces
// themselves.
std::optional<QString> receiptExtrasNonEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

/// The staff member's printed name: full name, else user name; none when both are blank.
std::optional<QString> receiptExtrasStaffName(const StaffUser& member) {
    if (auto full = receiptExtrasNonEmpty(member.fullName)) return full;
    return receiptExtrasNonEmpty(member.userName);
}

// The key is compared with trimmed ids and user names, so it must be trimmed as well. The first
// match wins; with needsName a match without a printable name is skipped and the search goes on.
// The result points into the given vector and is valid only while that vector is unchanged.
const StaffUser* receiptExtrasStaffMatching(const std::vector<StaffUser>& staff, const QString& key,
                                            bool needsName) {
    for (const StaffUser& member : staff) {
        if (member.userId.trimmed() != key && member.userName.trimmed() != key) continue;
        if (needsName && !receiptExtrasStaffName(member)) continue;
        return &member;
    }
    return nullptr;
}

}  // namespace

// The document is held by reference across the staff load, so the caller must keep it alive until
// the task finishes.
QCoro::Task<std::optional<QString>> ensureSalesperson(SalespersonSources sources, SaleDocument& document) {
    const std::optional<Session>& session = sources.session;
    // The user name is kept apart from the real names because a printed name equal to it is
    // treated as a placeholder that may still be replaced.
    const std::optional<QString> user = session ? receiptExtrasNonEmpty(session->username) : std::nullopt;
    const std::optional<QString> full = session ? receiptExtrasNonEmpty(session->fullName) : std::nullopt;
    const std::optional<QString> display = session ? receiptExtrasNonEmpty(session->displayName()) : std::nullopt;
    const std::optional<QString> printed =
        document.invoiceFullName ? receiptExtrasNonEmpty(*document.invoiceFullName) : std::nullopt;
    const std::optional<QString> sellerId = document.updUser ? receiptExtrasNonEmpty(*document.updUser) : std::nullopt;

    // A seller named earlier (picked, or the counter's operator) stays.
    if (printed && printed != user) co_return printed;

    std::vector<StaffUser> staff = sources.currentStaff ? sources.currentStaff() : std::vector<StaffUser>{};
    // The load is awaited only when no settled list is at hand, so a receipt normally does not
    // wait for it.
    if (staff.empty() && sources.loadStaff) {
        try {
            staff = co_await sources.loadStaff();
        } catch (...) {
            log::warn(log::tag::sale, QStringLiteral("staff list load failed"), exceptionText(std::current_exception()));
            // An empty list makes both lookups below find nothing, and the names from the session
            // are used.
            staff.clear();
        }
    }
    // The seller stored on the document has priority over the signed-in user. The id may also be a
    // user name: with updUser "lan" and a staff entry of user name "lan" and id "17", updUser
    // becomes "17" and the entry's name is printed.
    if (sellerId) {
        if (const StaffUser* member = receiptExtrasStaffMatching(staff, *sellerId, true)) {
            document.updUser = member->userId;
            const std::optional<QString> name = receiptExtrasStaffName(*member);
            document.invoiceFullName = name;
            co_return name;
        }
    }
    std::optional<QString> candidate = full;
    // A display name equal to the user name is no real name, so it is held back here to let the
    // staff list supply a better one.
    if (!candidate && display && display != user) candidate = display;
    const std::optional<QString> key = session ? receiptExtrasNonEmpty(session->userId) : std::nullopt;
    const std::optional<QString> lookup = key ? key : user;
    if (lookup) {
        // A match without a name is accepted here: it still settles updUser, while the candidate
        // from the session stays.
        if (const StaffUser* member = receiptExtrasStaffMatching(staff, *lookup, false)) {
            document.updUser = member->userId;
            if (auto name = receiptExtrasStaffName(*member)) candidate = name;
        }
    }
    // Reached only when the full name is blank and the staff list gave no name, so what remains is
    // the bare user name.
    if (!candidate) candidate = full ? full : (display ? display : user);
    if (candidate) {
        document.invoiceFullName = candidate;
        // An id already on the document, or one just set from the staff list, is kept; the
        // session's key only fills a gap.
        if (!document.updUser && lookup) document.updUser = lookup;
    }
    co_return candidate;
}

QCoro::Task<void> ensureMemberLoyaltyBalance(MemberPointsBefore before, SaleDocument& document) {
    const QString customer = document.customerId.trimmed();
    // Walk-in sales, documents that already carry points and an unset lookup leave here without a
    // request.
    if (customer.isEmpty() || document.memberCurrentPoints || !before) co_return;
    const QString documentId = document.id;
    try {
        const std::int64_t points = co_await before(customer, documentId);
        document.memberCurrentPoints = points;
    } catch (...) {
        log::warn(log::tag::print, QStringLiteral("member points lookup failed"),
                  exceptionText(std::current_exception()));
    }
}

// Only a missing code falls back to the id; an empty one stays empty. The pattern covers plain
// Latin letters, so accented ones go too: "HĐ-001" becomes "H001".
QString sheetQrReference(const SaleDocument& document) {
    static const QRegularExpression dropped(QStringLiteral("[^A-Za-z0-9 ]"));
    QString reference = document.code.value_or(document.id);
    return reference.remove(dropped);
}

std::optional<QString> sheetPaymentQr(const std::optional<SystemParams>& params, const SaleDocument& document,
                                      bool depositSlip) {
    if (depositSlip || !params) return std::nullopt;
    // Both bank fields are needed to address a transfer, so one of them alone gives no QR.
    if (params->bankBin.trimmed().isEmpty() || params->bankAccountNumber.trimmed().isEmpty()) return std::nullopt;
    try {
        // Building throws EmvcoQrError for data it cannot encode; that error costs the sheet its
        // QR but not the print. Other exceptions pass to the caller.
        return EmvcoQr{params->bankBin.trimmed(), params->bankAccountNumber.trimmed(), plainAmount(document.amount),
                       sheetQrReference(document)}
            .data();
    } catch (const EmvcoQrError& error) {
        log::warn(log::tag::print, QStringLiteral("sheet payment QR left out"), QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<QPageLayout> sheetPageFormat(PaperSize paper) {
    if (!isSheet(paper)) return std::nullopt;
    // The roll sizes are already ruled out, so whatever sheet is not A5 is treated as A4.
    const QPageSize size(paper == PaperSize::a5 ? QPageSize::A5 : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

PdfInvoiceOptions sheetInvoiceOptions(const SheetInvoiceFacts& facts, const SaleDocument& document) {
    const PosSettings& settings = facts.settings;
    const std::optional<Session>& session = facts.session;
    PdfInvoiceOptions options;
    options.storeName = settings.storeName;
    // The built-in default name counts as not configured, so a store that never set its name
    // prints the session's location name. Without a session the default stays.
    if ((settings.storeName.isEmpty() || settings.storeName == PosSettings::kDefaultStoreName) && session &&
        session->locationName) {
        options.storeName = *session->locationName;
    }
    options.storeAddress = receiptExtrasNonEmpty(settings.storeAddress);
    if (!options.storeAddress && session && session->locationAddress)
        options.storeAddress = receiptExtrasNonEmpty(*session->locationAddress);
    // The phone is the first non-blank of three: the one resolved for prints, the configured one,
    // the location's.
    options.storePhone = facts.phone ? receiptExtrasNonEmpty(*facts.phone) : std::nullopt;
    if (!options.storePhone) options.storePhone = receiptExtrasNonEmpty(settings.storePhone);
    if (!options.storePhone && session && session->locationPhone)
        options.storePhone = receiptExtrasNonEmpty(*session->locationPhone);
    options.hotline = session ? session->locationHotline : std::nullopt;
    options.logoBytes = session ? session->locationLogoBytes : std::nullopt;
    options.layout = settings.receiptLayout;
    // An order slip has its own title with a localized fallback. Otherwise the title comes from
    // the parameters, and without them the default of PdfInvoiceOptions stays.
    if (facts.depositSlip) {
        options.title = ReceiptTexts::orderTitle(
            facts.params ? std::optional<QString>(facts.params->orderReceiptTitle) : std::nullopt,
            appL10n().orderSlipTitle());
    } else if (facts.params) {
        options.title = facts.params->receiptTitle;
    }
    if (facts.params) options.storeFooter = facts.params->receiptFooter;
    options.customerPhone = document.customerPhone;
    options.customerAddress = document.customerAddress;
    // A provisional bill prints once whatever number of copies is set, and neither it nor an order
    // slip shows loyalty points.
    options.copies = facts.provisional ? 1 : facts.copies;
    options.printLoyalty = !facts.provisional && !facts.depositSlip && facts.printLoyalty;
    options.depositSlip = facts.depositSlip;
    options.provisional = facts.provisional;
    options.qrData = sheetPaymentQr(facts.params, document, facts.depositSlip);
    return options;
}

QCoro::Task<PrintReport> printSheetInvoice(SheetPdfPrint print, SheetInvoiceFacts facts, SaleDocument document) {
    // Checked first, so on roll paper nothing is built and the printer is not called.
    const std::optional<QPageLayout> format = sheetPageFormat(facts.settings.paperSize);
    if (!format) {
        co_return PrintReport{PrintOutcome::notReady,
                              pickText(QStringLiteral("Khổ giấy hiện tại không phải A4/A5"),
                                       QStringLiteral("The current paper size is not A4/A5"),
                                       QStringLiteral("Le format de papier actuel n’est pas A4/A5"))};
    }
    const QString code = document.code.value_or(document.id);
    const PdfInvoiceOptions options = sheetInvoiceOptions(facts, document);
    // The lambda owns copies of the document and the options, so the printer may call it later and
    // with the page it really uses.
    const std::function<QByteArray(const QPageLayout&)> layout = [document, options](const QPageLayout& page) {
        return PdfInvoice::build(document, page, options);
    };
    try {
        // Thrown inside the try so that an unset printer ends as a logged failed report, like an
        // error from the printer itself.
        if (!print) throw std::runtime_error("no sheet printer");
        co_await print(facts.settings, layout, *format, code);
    } catch (const PrintCancelledError&) {
        // Caught ahead of the general handler: a cancelled print is the user's choice, so it is
        // logged as information and reported without a message.
        log::info(log::tag::print, QStringLiteral("sheet print cancelled"));
        co_return PrintReport{PrintOutcome::cancelled, QString()};
    } catch (...) {
        const QString failure = exceptionText(std::current_exception());
        log::error(log::tag::print, QStringLiteral("sheet print failed"), failure);
        co_return PrintReport{PrintOutcome::failed,
                              pickText(QStringLiteral("Lỗi in: %1"), QStringLiteral("Print error: %1"),
                                       QStringLiteral("Erreur d’impression: %1"))
                                  .arg(failure)};
    }
    // The order slip is tested before the provisional bill, so its text wins if both flags are
    // set.
    if (facts.depositSlip) {
        co_return PrintReport{PrintOutcome::printed,
                              pickText(QStringLiteral("Đã in phiếu đặt hàng"), QStringLiteral("Order slip printed"),
                                       QStringLiteral("Bon de commande imprimé"))};
    }
    if (facts.provisional) {
        co_return PrintReport{PrintOutcome::printed,
                              pickText(QStringLiteral("Đã in tạm tính"), QStringLiteral("Provisional bill printed"),
                                       QStringLiteral("Addition provisoire imprimée"))};
    }
    // The code shown is the document's own code or, without one, its id, the same text that named
    // the print job.
    co_return PrintReport{PrintOutcome::printed, pickText(QStringLiteral("Đã in hóa đơn %1"),
                                                          QStringLiteral("Invoice %1 printed"),
                                                          QStringLiteral("Facture %1 imprimée"))
                                                     .arg(code)};
}

}  // namespace vyk
