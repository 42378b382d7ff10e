// The round thumbnail of the product and customer rows: a picture only from
// base64 text that decodes, the fallback letter or person sign otherwise.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "ui/screens/manage/manage_row_delegate.h"
#include "ui/screens/manage/thumb_avatar.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

QString thumbAvatarRedJpeg() {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(0xe0, 0x20, 0x20));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return QString::fromLatin1(jpeg.toBase64());
}

/// `image` drawn as a 40 px thumbnail on black, with the letter "B" as fallback.
QImage thumbAvatarDrawn(const std::optional<QString>& image, const ThumbAvatarFallback& fallback) {
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    thumbAvatar(painter, QRectF(0, 0, 40, 40), image, fallback);
    painter.end();
    return canvas;
}

struct ThumbCase {
    const char* what;
    std::optional<QString> image;
    bool picture;
};

TEST(ThumbAvatar, ShowsAPictureOnlyForBase64ThatDecodes) {
    const std::vector<ThumbCase> cases = {
        {"no text", std::nullopt, false},
        {"empty text", QString(), false},
        {"a web address the server keeps", QStringLiteral("https://shop.example/p/1.jpg"), false},
        {"not base64", QStringLiteral("%%% not base64 %%%"), false},
        {"base64 of no picture", QString::fromLatin1(QByteArray("just some words").toBase64()), false},
        {"base64 of a JPEG", thumbAvatarRedJpeg(), true},
    };
    for (const ThumbCase& c : cases) {
        EXPECT_EQ(thumbAvatarHasPicture(c.image), c.picture) << c.what;
        const QImage drawn = thumbAvatarDrawn(c.image, {.letter = QStringLiteral("B")});
        // Left of the middle, clear of the letter: the picture's red or the grey disc.
        const QColor inside = drawn.pixelColor(8, 20);
        if (c.picture) {
            EXPECT_GT(inside.red(), 180) << c.what;
            EXPECT_LT(inside.green(), 80) << c.what;
        } else {
            EXPECT_EQ(inside, QColor(0x45, 0x5A, 0x64)) << c.what;
        }
        // Outside the circle stays untouched.
        EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::black)) << c.what;
    }
}

TEST(ThumbAvatar, FallsBackToALetterOrAPersonSign) {
    const QImage letter = thumbAvatarDrawn(std::nullopt, {.letter = QStringLiteral("B")});
    const QImage person = thumbAvatarDrawn(std::nullopt, {});
    // The person sign's head sits above the middle; a letter leaves it grey.
    EXPECT_EQ(person.pixelColor(20, 14), QColor(Qt::white));
    EXPECT_NE(letter, person);
}

TEST(ThumbAvatar, RowTitleStaysWhiteBesideAPictureOrAFallback) {
    for (const std::optional<QString>& image : {std::optional<QString>{}, std::optional<QString>{thumbAvatarRedJpeg()}}) {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("WWWWWWWW"), Qt::UserRole + 1);
        model.setData(model.index(0, 0), image ? QVariant(*image) : QVariant(), Qt::UserRole + 3);
        ManageRowDelegate delegate({.title = Qt::UserRole + 1, .subtitle = Qt::UserRole + 2, .image = Qt::UserRole + 3});
        QImage row(400, ManageRowDelegate::kRowHeight, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::black);
        QPainter painter(&row);
        QStyleOptionViewItem option;
        option.rect = row.rect();
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        int brightest = 0;
        for (int y = 10; y < 32; ++y)
            for (int x = 68; x < 200; ++x) brightest = std::max(brightest, qGray(row.pixel(x, y)));
        EXPECT_GT(brightest, 200) << (image ? "picture" : "letter");
    }
}

}  // namespace
}  // namespace vyk::test
