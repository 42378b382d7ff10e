#pragma once

// The commit of a paid sale or an order: the document stored, its upload
// queued and its paid transfer intent marked in the journal, all in one
// transaction, so a crash leaves all three or none.
#include <memory>

namespace vyk {

class OrderRepository;
class PaidQrIntentJournal;
class SaleUploads;
struct SaleDocument;

enum class SaleCommitKind { invoice, order };

/// Throws when nothing was stored; `journal` may be null.
void commitSaleDocument(SaleUploads& uploads, OrderRepository& orders, PaidQrIntentJournal* journal,
                        SaleDocument& document, SaleCommitKind kind);

}  // namespace vyk
