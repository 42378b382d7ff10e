#pragma once

// The invoice codes on the day's receipts, read on a thread of their own while
// the day goes on: each read is a zbarimg run of a few hundred milliseconds,
// some 150 of them a day, which the test would otherwise sit through one
// after another once the shop has closed, while the terminal's runs leave
// the test idle. The results are the same reads, taken in the same order.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <future>
#include <vector>

#include "support/code_reader.h"
#include "support/escpos_decoder.h"

namespace vyk::test {

/// The receipt's bands on white paper: the barcode printed at the top of
/// the band needs the margin the roll gives it to be read.
inline QImage onPaper(const QImage& bands) {
    if (bands.isNull()) return bands;
    QImage paper(bands.width() + 80, bands.height() + 80, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(40, 40, bands);
    painter.end();
    // Each dot two pixels: one-dot bars sampled whole.
    return paper.scaled(paper.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

class ReceiptCodeReading {
public:
    ReceiptCodeReading() = default;
    ReceiptCodeReading(const ReceiptCodeReading&) = delete;
    ReceiptCodeReading& operator=(const ReceiptCodeReading&) = delete;
    ~ReceiptCodeReading() {
        for (std::future<std::vector<QStringList>>& batch : _batches)
            if (batch.valid()) batch.wait();
    }

    /// Starts reading the jobs the printer has finished since the last call;
    /// one cut off by a kill (not closed cleanly) reads as no code.
    void readNew(const QList<QByteArray>& jobs, const QList<bool>& clean) {
        if (jobs.size() <= _queued) return;
        QList<QByteArray> batch;  // copies: the printer keeps appending
        for (qsizetype i = _queued; i < jobs.size(); ++i) batch << (clean.value(i) ? jobs[i] : QByteArray());
        _queued = jobs.size();
        // One batch at a time after the one before: one core for the reads.
        std::shared_future<void> before = _last;
        std::promise<void> done;
        _last = done.get_future().share();
        _batches.push_back(std::async(std::launch::async, [batch, before, done = std::move(done)]() mutable {
            if (before.valid()) before.wait();
            std::vector<QStringList> codes;
            for (const QByteArray& job : batch)
                codes.push_back(job.isEmpty() ? QStringList()
                                              : readCodes(onPaper(decodeEscPos(job).raster), CodeKinds::code128Only));
            done.set_value();
            return codes;
        }));
    }

    /// The bar codes of every job, in the printer's order; reads what is
    /// still unread first.
    std::vector<QStringList> codes(const QList<QByteArray>& jobs, const QList<bool>& clean) {
        readNew(jobs, clean);
        std::vector<QStringList> all;
        for (std::future<std::vector<QStringList>>& batch : _batches) {
            std::vector<QStringList> part = batch.get();
            all.insert(all.end(), part.begin(), part.end());
        }
        _batches.clear();
        return all;
    }

private:
    qsizetype _queued = 0;
    std::shared_future<void> _last;
    std::vector<std::future<std::vector<QStringList>>> _batches;
};

}  // namespace vyk::test
