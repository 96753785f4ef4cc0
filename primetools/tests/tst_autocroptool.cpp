// The auto crop dialog: the content found by each mode and tolerance, the
// chosen sides the only ones cropped, the border average with its corners
// and each channel counted, the refusals told as "Nothing to crop.", one
// undoable "Auto crop" step, no wait cursor left behind, and the settings
// written only by OK.
#include "ImageMenuTestSupport.h"

#include "CompositeProbe.h"
#include "VNApplication.h"
#include "imagemenu/AutoCropTool.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace AutoCropToolTest
{
using namespace ImageMenuTest;

// Makes the test program run with a VNApplication, the class through which these tests read and
// write the dialog's settings. The main macro at the end of the file takes this function as its
// setup.
void AutoCropUseEditorApplication()
{
    VarnexTest::SetApplicationFactory(
        [](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// The values travel through int columns of the data table, hence the casts there. BlackBottomRow
// has no case of its own in AutoCropColour and is drawn by the default.
enum Picture
{
    BlackSquare,     // white, a black 10 x 10 square at (15, 10)
    Uniform,         // one grey
    Cross,           // white, black lines through the middle from edge to edge
    TransparentEdge, // red, a 5-pixel edge of alpha 15
    WhiteOverBlack,  // white top row, grey 200, black bottom row
    GreenTop,        // black, a green top row and a white 2 x 2 block at (39, 1)
    BlackBottomRow   // white, a black bottom row
};

// Works out the ARGB colour of one point from the picture's number and size alone. AutoCropStage
// paints with it and crop() asks it again for the corners of the expected content, so a changed
// picture changes both sides of the comparison.
quint32 AutoCropColour(int picture, const QSize& size, int x, int y)
{
    const int w = size.width();
    const int h = size.height();
    switch (picture)
    {
    case BlackSquare:
        // The square covers columns 15 to 24 and rows 10 to 19.
        return QRect(15, 10, 10, 10).contains(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
    case Uniform:
        return 0xFF808080u;
    case Cross:
        // At 40 x 30 the lines are column 20 and row 15, so each of the four borders holds a black
        // pixel among white ones.
        return x == w / 2 || y == h / 2 ? 0xFF000000u : 0xFFFFFFFFu;
    case TransparentEdge:
        // The edge has alpha 0x0F, which is 15: transparent at tolerance 15, content at tolerance
        // 0. Both parts are the same red, so only alpha tells them apart.
        return QRect(5, 5, w - 10, h - 10).contains(x, y) ? 0xFFFF0000u : 0x0FFF0000u;
    case WhiteOverBlack:
        // Against the average of 127, grey 200 differs by 73, black by 127 and white by 128, so a
        // tolerance of 127 takes everything below the top row.
        return y == 0 ? 0xFFFFFFFFu : y == h - 1 ? 0xFF000000u : 0xFFC8C8C8u;
    case GreenTop:
        // The block covers columns 39 and 40 of rows 1 and 2. In the 80 x 4 picture row 3 and the
        // outer columns stay free of white.
        return y == 0 ? 0xFF00FF00u : QRect(39, 1, 2, 2).contains(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
    default:
        return y == h - 1 ? 0xFF000000u : 0xFFFFFFFFu;
    }
}

// The stage with the picture as its one layer, composed.
std::unique_ptr<Stage> AutoCropStage(int picture, const QSize& size)
{
    std::unique_ptr<Stage> stage(new Stage(size, 1));
    CropToolTest::Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(AutoCropColour(picture, size, x, y)));
    {
        // The write lock ends with this block, before the document is told of the change and
        // composes again.
        KLDocumentLayerLockerForWrite locker(stage->document, 1);
        *stage->document->GetLayerImage(1) = image;
    }
    // The pixels went straight into the layer's image, so the document has to be told of them
    // before it recomposes.
    stage->document->LayerDataChangedExternal(1);
    stage->document->Recompose(QRect());
    // Only a warning, because the checking macros of QTest return without a value, which a
    // function returning a stage cannot do.
    if (!CompositeProbe::Settle(stage->document))
        qWarning("composition did not settle");
    return stage;
}

// The index of a name is the number stored as the mode and used in the data table, so the order
// matters: 0 is m_pTransparent, 3 is m_pAuto.
const char* const kAutoCropModes[] = {"m_pTransparent", "m_pLeftTopPixel", "m_pBottomRightPixel", "m_pAuto"};
// The index is the bit in the side mask: left 1, top 2, right 4, bottom 8. So 15 means all four
// sides and 9 left and bottom.
const char* const kAutoCropSides[] = {"m_pLeft", "m_pTop", "m_pRight", "m_pBottom"};

// Sets all the controls, clearing the sides not asked for, so nothing remains of the settings the
// dialog was opened with.
void AutoCropChoose(AutoCropTool& dialog, int mode, int sides, int tolerance)
{
    Control<QRadioButton>(&dialog, kAutoCropModes[mode])->setChecked(true);
    for (int bit = 0; bit < 4; ++bit)
        Control<QCheckBox>(&dialog, kAutoCropSides[bit])->setChecked(sides & (1 << bit));
    Control<QSpinBox>(&dialog, "m_pTolerance")->setValue(tolerance);
}

// Reads the dialog back in the form AutoCropStored uses, so that both can be compared with one
// string such as "2 9 40": mode, sides, tolerance.
QString AutoCropShown(AutoCropTool& dialog)
{
    int mode = 0;
    // One of the four buttons must be checked, since only that ends the search.
    while (!Control<QRadioButton>(&dialog, kAutoCropModes[mode])->isChecked())
        ++mode;
    int sides = 0;
    for (int bit = 0; bit < 4; ++bit)
        sides |= Control<QCheckBox>(&dialog, kAutoCropSides[bit])->isChecked() ? 1 << bit : 0;
    return QStringLiteral("%1 %2 %3").arg(mode).arg(sides).arg(Control<QSpinBox>(&dialog, "m_pTolerance")->value());
}

// An absent key reads as -1, a value no test chooses, so a setting that was not written cannot
// pass for one that was.
QString AutoCropStored()
{
    return QStringLiteral("%1 %2 %3")
        .arg(VNApplication::GetUserValue(QStringLiteral("AutoCropTool/mode"), -1).toInt())
        .arg(VNApplication::GetUserValue(QStringLiteral("AutoCropTool/area"), -1).toInt())
        .arg(VNApplication::GetUserValue(QStringLiteral("AutoCropTool/tolerance"), -1).toInt());
}
} // namespace AutoCropToolTest

namespace AutoCropToolTest
{
// Stored settings can outlast a single test, so each test either writes the ones it depends on or
// chooses every control itself.
class tst_AutoCropTool : public QObject
{
    Q_OBJECT
private slots:
    void settingsOnlyByOk()
    {
        std::unique_ptr<Stage> stage = AutoCropStage(BlackSquare, QSize(40, 30));
        // These differ from the values chosen before Cancel, so a write by Cancel would show. Area
        // 5 is left and right.
        VNApplication::SetUserValue(QStringLiteral("AutoCropTool/mode"), 0);
        VNApplication::SetUserValue(QStringLiteral("AutoCropTool/area"), 5);
        VNApplication::SetUserValue(QStringLiteral("AutoCropTool/tolerance"), 99);
        {
            AutoCropTool dialog(&stage->handle, nullptr);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Auto-crop image"));
            QCOMPARE(AutoCropShown(dialog), QStringLiteral("0 5 99"));
            AutoCropChoose(dialog, 1, 6, 40);
            Control<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
            QCOMPARE(dialog.Result(), 0);
        }
        // Read after the dialog is destroyed, so a write from its destructor would be noticed too.
        QCOMPARE(AutoCropStored(), QStringLiteral("0 5 99"));
        QCOMPARE(stage->Stack()->count(), 0);
        {
            AutoCropTool dialog(&stage->handle, nullptr);
            AutoCropChoose(dialog, 2, 9, 40);
            MessageBoxAnswerer answerer({}, false);
            ClickOk(&dialog);
        }
        // A new dialog shows the values left by OK, which covers both the writing and the reading
        // of the settings.
        AutoCropTool reopened(&stage->handle, nullptr);
        QCOMPARE(AutoCropShown(reopened), QStringLiteral("2 9 40"));
    }

    // The content column is the part of the old picture that must be left, in coordinates from
    // before the crop.
    void crop_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("sides");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QRect>("content");
        // An invalid content: "Nothing to crop." and no step.
        QTest::newRow("square, all sides") << int(BlackSquare) << QSize(40, 30) << 3 << 15 << 15 << QRect(15, 10, 10, 10);
        // Only left and top are cropped: columns 15 to 39 and rows 10 to 29 stay, which makes 25 x
        // 20.
        QTest::newRow("square, left and top") << int(BlackSquare) << QSize(40, 30) << 3 << 3 << 15
                                              << QRect(15, 10, 25, 20);
        QTest::newRow("square, no side") << int(BlackSquare) << QSize(40, 30) << 3 << 0 << 15 << QRect();
        QTest::newRow("square by the top-left pixel")
            << int(BlackSquare) << QSize(40, 30) << 1 << 15 << 15 << QRect(15, 10, 10, 10);
        QTest::newRow("black bottom row by the bottom-right pixel")
            << int(BlackBottomRow) << QSize(40, 30) << 2 << 15 << 15 << QRect(0, 0, 40, 29);
        // Every pixel matches the border, so no content is found at all. The cross in the next row
        // gets the same answer for the opposite reason: its content already fills the picture.
        QTest::newRow("uniform") << int(Uniform) << QSize(40, 30) << 3 << 15 << 15 << QRect();
        QTest::newRow("content on every border") << int(Cross) << QSize(40, 30) << 3 << 15 << 15 << QRect();
        // The tolerance is inclusive: alpha 15 still counts as transparent at 15.
        QTest::newRow("transparent edge") << int(TransparentEdge) << QSize(40, 30) << 0 << 15 << 15
                                          << QRect(5, 5, 30, 20);
        QTest::newRow("transparent edge, tolerance 0")
            << int(TransparentEdge) << QSize(40, 30) << 0 << 15 << 0 << QRect();
        // White and black average to 127: only white differs by more than 127.
        QTest::newRow("top and bottom average") << int(WhiteOverBlack) << QSize(8, 8) << 3 << 10 << 127
                                                << QRect(0, 0, 8, 1);
        // The green top row lifts the average's lightness to 62, within 70 of
        // the green and the black, not of the white block.
        QTest::newRow("green of the top row") << int(GreenTop) << QSize(80, 4) << 3 << 15 << 70 << QRect(39, 1, 2, 2);
    }
    void crop()
    {
        QFETCH(int, picture);
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QFETCH(int, sides);
        QFETCH(int, tolerance);
        QFETCH(QRect, content);
        std::unique_ptr<Stage> stage = AutoCropStage(picture, size);
        const QList<LayerState> before = stage->Layers();
        AutoCropTool dialog(&stage->handle, nullptr);
        AutoCropChoose(dialog, mode, sides, tolerance);
        MessageBoxAnswerer answerer({}, false);
        ClickOk(&dialog);
        // OK gives result 1 and stores the settings even when there is nothing to crop, so these
        // checks stand before the branch.
        QCOMPARE(dialog.Result(), 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(AutoCropStored(), QStringLiteral("%1 %2 %3").arg(mode).arg(sides).arg(tolerance));
        if (!content.isValid())
        {
            QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Varnex|Nothing to crop.")});
            QCOMPARE(stage->Stack()->count(), 0);
            QCOMPARE(stage->Layers(), before);
            return;
        }
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(stage->Stack()->count(), 1);
        QCOMPARE(stage->Stack()->undoText(), QStringLiteral("Auto crop"));
        QCOMPARE(stage->document->GetSize(), content.size());
        const LayerState cropped = ReadLayer(stage->document, 1);
        QCOMPARE(cropped.rect, QRect(QPoint(0, 0), content.size()));
        // The corners prove which part was kept, not only its size. For the square, new (0, 0)
        // must show old (15, 10) and new (9, 9) old (24, 19).
        QCOMPARE(CropToolTest::PixelAt(cropped, QPoint(0, 0)), AutoCropColour(picture, size, content.left(), content.top()));
        QCOMPARE(CropToolTest::PixelAt(cropped, QPoint(content.width() - 1, content.height() - 1)),
                 AutoCropColour(picture, size, content.right(), content.bottom()));
        stage->Stack()->undo();
        QCOMPARE(stage->document->GetSize(), size);
        QCOMPARE(stage->Layers(), before);
    }

    void failingPushLiftsTheCursor()
    {
        std::unique_ptr<Stage> stage = AutoCropStage(BlackSquare, QSize(40, 30));
        const QList<LayerState> before = stage->Layers();
        AutoCropTool dialog(&stage->handle, nullptr);
        AutoCropChoose(dialog, 3, 15, 15);
        const QMetaObject::Connection throwing = ThrowOnPush(stage->Stack(), true);
        MessageBoxAnswerer answerer({}, false);
        // The exception is logged twice on its way up, first by the command helper and then by the
        // dialog. QTest also fails the test if an expected message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unexpected exception: .*changecommandhelper.*push refused"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unexpected exception: .*AutoCropTool.*push refused"));
        ClickOk(&dialog);
        // Disconnected before the first check, since a failing check leaves the function at once.
        QObject::disconnect(throwing);
        QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Operation error|Cannot crop. Unexpected error occurred.")});
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(stage->Stack()->count(), 0);
        QCOMPARE(stage->Layers(), before);
    }
};
} // namespace AutoCropToolTest

using AutoCropToolTest::tst_AutoCropTool;

VARNEX_TEST_MAIN_WITH_SETUP(tst_AutoCropTool, AutoCropToolTest::AutoCropUseEditorApplication)
#include "tst_autocroptool.moc"
