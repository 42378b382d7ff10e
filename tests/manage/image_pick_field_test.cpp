// The picture field of the edit dialogs: the shrinking rule as a table, the
// pick on a worker (chosen, cancelled, not a picture), clearing, and the
// field rendered to build/<preset>/screens/manage in both languages.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include "application/manage/image_pick_field_state.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/widgets/v1_button.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// Paints a filled ellipse over a flat colour and encodes the image in memory, so no picture file
// is needed beside the tests. For 1600x1200 the ellipse box starts at (400, 300) and measures
// 800x600. The format is a parameter so that a caller can put JPEG bytes under a file name that
// says otherwise.
QByteArray imagePickPicture(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xd9, 0x8c, 0x3a));
    QPainter painter(&image);
    painter.setBrush(QColor(0x3a, 0x6e, 0xd9));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // The painter would otherwise still be active on the image while it is being encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Turns an exception from the awaited task into a flag, so the returned task finishes normally on
// both paths and can be waited for like the others. The flag is held by reference and must outlive
// the task.
QCoro::Task<Done> imagePickCatching(QCoro::Task<> task, bool& failed) {
    try {
        co_await task;
    } catch (...) {
        failed = true;
    }
    co_return Done{};
}

// Text that does not decode to a picture gives a null image of size 0x0, which matches none of the
// expected sizes.
QSize storedSizeOf(const QString& base64) {
    const QImage image = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
    return image.size();
}

// One row of the table: the size of the picture put in and the size expected of the stored one.
struct ShrinkCase {
    QSize source;
    QSize stored;
};

class ImagePickShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

// Calls the shrinking function directly, with no field, chooser or worker involved. The stored
// text must be one unbroken line of base64.
TEST_P(ImagePickShrinkTest, TheLongerSideBecomes400AsAJpeg) {
    const ShrinkCase& c = GetParam();
    const auto stored = ImagePickFieldState::shrinkPicture(imagePickPicture(c.source.width(), c.source.height()));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QLatin1Char('\n')));
    EXPECT_EQ(storedSizeOf(*stored), c.stored);
}

// The factor is 400 divided by the longer side: 1600x1200 is divided by 4 to give 400x300. The
// last row is smaller than 400 and is multiplied by 4, from 100x50 to 400x200, so small pictures
// are scaled up as well.
INSTANTIATE_TEST_SUITE_P(Sizes, ImagePickShrinkTest,
                         ::testing::Values(ShrinkCase{{1600, 1200}, {400, 300}}, ShrinkCase{{1200, 1600}, {300, 400}},
                                           ShrinkCase{{1000, 1000}, {400, 400}}, ShrinkCase{{100, 50}, {400, 200}}));

class ImagePickFieldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The file object closes when it goes out of scope, so the bytes are on disk before a pick
    // reads the returned path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // A chooser that answers at once, where an empty path stands for a cancelled choice. The path
    // is read through the lambda's capture, so the host must stay alive until the coroutine has
    // answered.
    static ImagePickHost choosing(std::optional<QString> path) {
        return ImagePickHost{.chooseFile = [path]() -> QCoro::Task<std::optional<QString>> { co_return path; }};
    }

    QTemporaryDir dir;
    // One entry for each call of the change handler, in order; an entry without a value means the
    // picture was cleared.
    std::vector<std::optional<QString>> told;
    ImagePickFieldState::ChangeHandler record = [this](const std::optional<QString>& image) { told.push_back(image); };
};

TEST_F(ImagePickFieldTest, APickedPhotoIsStoredShrunkAndTold) {
    ImagePickFieldState state(std::nullopt, record);
    EXPECT_FALSE(state.canClear());
    // The content decides, not the extension.
    const QString path = file(QStringLiteral("photo.gif"), imagePickPicture(1600, 1200, "JPEG"));
    // Busy is checked right after the start with no waiting between, so pick() has to set it
    // before it first suspends.
    auto pending = start(asDone(state.pick(choosing(path))));
    EXPECT_TRUE(state.busy());
    EXPECT_FALSE(state.canPick());
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_FALSE(state.busy());
    ASSERT_TRUE(state.base64());
    EXPECT_EQ(storedSizeOf(*state.base64()), QSize(400, 300));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], state.base64());
    EXPECT_TRUE(state.canClear());

    // Clearing needs no worker: the state and the handler's second entry are checked without
    // waiting.
    state.clear();
    EXPECT_FALSE(state.base64());
    EXPECT_FALSE(state.canClear());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[1]);
}

TEST_F(ImagePickFieldTest, ACancelOrAFileThatIsNotAPictureChangesNothing) {
    const QString before = QString::fromLatin1(imagePickPicture(10, 10).toBase64());
    ImagePickFieldState state(before, record);
    // Both rounds share one state, so the cancelled pick must leave it ready for the second. The
    // other path has a picture's extension but plain text inside. In both cases the stored text
    // stays exactly as given and the handler is not called.
    for (const std::optional<QString>& path :
         {std::optional<QString>{}, std::optional<QString>{file(QStringLiteral("note.jpg"), "not a picture")}}) {
        auto pending = start(asDone(state.pick(choosing(path))));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        EXPECT_FALSE(state.busy());
        EXPECT_EQ(state.base64(), before);
    }
    EXPECT_TRUE(told.empty());
}

TEST_F(ImagePickFieldTest, AFileThatCannotBeReadClearsBusyAndFails) {
    ImagePickFieldState state(std::nullopt, record);
    bool failed = false;
    // The path is inside the test's folder but no such file was written. The error has to reach
    // the awaiting caller, and busy must still be reset or the field would stay locked.
    auto pending = start(imagePickCatching(state.pick(choosing(dir.filePath(QStringLiteral("gone.png")))), failed));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(state.busy());
    EXPECT_FALSE(state.base64());
    EXPECT_TRUE(told.empty());
}

// A stored value that is not base64, such as a link, counts as no picture: bytes() gives nothing
// and there is nothing to clear, although the state was built with a value.
TEST_F(ImagePickFieldTest, StoredTextThatIsNotBase64ShowsNothingToClear) {
    for (const std::optional<QString>& stored : {std::optional<QString>{QStringLiteral("https://shop.example/p/1.jpg")},
                                                  std::optional<QString>{QString()}, std::optional<QString>{}}) {
        ImagePickFieldState state(stored, record);
        EXPECT_FALSE(state.bytes());
        EXPECT_FALSE(state.canClear());
    }
}

/// Renders `widget` to screens/manage/<name>_<language>.png.
void saveImageFieldScreen(QWidget* widget, const QString& name, const QString& language) {
    pump();
    savePicture(widget, QStringLiteral("manage"), name, language);
}

TEST_F(ImagePickFieldTest, FieldShowsPlaceholderSpinnerAndPictureByKeys) {
    const QString photo = file(QStringLiteral("photo.jpg"), imagePickPicture(1200, 900, "JPEG"));
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        // The handler's log belongs to the fixture and lasts over the languages, so it is emptied
        // here for the count of one further down to hold in the second round too.
        told.clear();
        QWidget frame;
        frame.setStyleSheet(QStringLiteral("background: #1e1f22;"));
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(16, 16, 16, 16);
        // The layout hands the field to the frame as its child, so it is destroyed with the frame.
        auto* field = new ImagePickField(std::nullopt, record, QStringLiteral("assets/icons/v1/product_default_220x220.png"));
        layout->addWidget(field);
        auto chosen = std::make_shared<bool>(false);
        field->setChooser([chosen, photo]() -> QCoro::Task<std::optional<QString>> {
            // Polls the flag in 5 ms steps so the busy state can be pictured first. The cap of
            // 1000 steps ends the wait after about 5 seconds even if the flag is not set.
            for (int i = 0; i < 1000 && !*chosen; ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return photo;
        });
        frame.show();
        frame.activateWindow();
        pump();
        EXPECT_TRUE(field->pickButton()->isEnabled());
        EXPECT_FALSE(field->clearButton()->isEnabled());
        EXPECT_EQ(field->pickButton()->text(), appL10n().pick(QStringLiteral("Chọn ảnh"), QStringLiteral("Select Image"),
                                                              QStringLiteral("Choisir Image")));
        saveImageFieldScreen(&frame, QStringLiteral("image_field_empty"), lang);

        // Space on the focused pick button starts the pick: the field spins.
        field->pickButton()->setFocus();
        press(field->pickButton(), Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return field->state().busy(); }));
        // A second pick cannot be started from the button while the first is pending.
        EXPECT_FALSE(field->pickButton()->isEnabled());
        saveImageFieldScreen(&frame, QStringLiteral("image_field_busy"), lang);
        *chosen = true;
        ASSERT_TRUE(waitUntil([&] { return !field->state().busy(); }));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(field->clearButton()->isEnabled());
        saveImageFieldScreen(&frame, QStringLiteral("image_field_picture"), lang);

        field->clearButton()->setFocus();
        // Clearing by key takes effect at once, so the state is read without a wait.
        press(field->clearButton(), Qt::Key_Space);
        EXPECT_FALSE(field->state().base64());
        EXPECT_FALSE(field->clearButton()->isEnabled());
    }
}

}  // namespace
}  // namespace vyk::test
