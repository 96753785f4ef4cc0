// The selection commands: a shape (SelectionCommand) or a ready mask
// (MWSelectionCommand) combined with a selection of partial alphas by each of
// the four operations, pushed on a real stack that writes the data out, then
// undone and redone; the records' stream forms and damaged records; the
// selection lock held by another thread.

#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QPainterPath>

#include <functional>

namespace
{
using SelImage = HistoryFixture::Image;
using SelOp = SelectionCommandData::LogicalOp;
// The expected alpha at a document pixel from the old alpha there.
using SelRule = std::function<int(const QPoint&, int)>;

// A w x h mask whose alphas vary from pixel to pixel (never 0), colour 0.
SelImage SelPartialMask(const QSize& size, int variant)
{
    SelImage mask(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.SetColor(x, y, KLRGBA32i(quint32(20 + (31 * x + 17 * y + variant) % 220) << 24));
    return mask;
}

void SelSet(KLDocumentInterface* document, const SelImage& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
}

// The selection's alpha at a document pixel; 0 outside the mask.
int SelAlphaAt(KLDocumentInterface* document, const QPoint& point)
{
    const QPoint inMask = point - document->GetSelectionMaskOffset();
    const SelImage& mask = document->GetSelectionMask();
    // The mask covers just its own rectangle, so the test must come before the pixel is read. With
    // the offset (2, 3), document pixel (5, 4) is mask pixel (3, 1).
    if (!mask.GetRect().contains(inMask))
        return 0;
    return int(mask.GetColor(inMask).argb >> 24);
}

struct SelSnapshot
{
    SelImage mask;
    QPoint offset;
    bool has = false;
};

SelSnapshot SelTake(KLDocumentInterface* document)
{
    // The mask is cloned so that the snapshot has pixels of its own and a later command can't
    // change what it is compared with.
    return {document->GetSelectionMask().Clone(), document->GetSelectionMaskOffset(), document->HasSelection()};
}

bool SelSame(const SelSnapshot& a, const SelSnapshot& b)
{
    return a.offset == b.offset && a.has == b.has && HistoryFixture::SamePixels(a.mask, b.mask);
}

// Every pixel of area has the expected alpha and no colour.
bool SelMatches(KLDocumentInterface* document, const QRect& area, const std::vector<int>& before,
                const SelRule& rule)
{
    // Counts along with the two loops, so before must come from SelAlphas() with the same area:
    // row by row, left to right. In an area 40 wide that starts at (0, 0), pixel (3, 2) is entry
    // 83.
    int at = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++at)
        {
            const int expected = rule(QPoint(x, y), before[size_t(at)]);
            if (SelAlphaAt(document, QPoint(x, y)) != expected)
            {
                qWarning("pixel (%d, %d): %d, expected %d", x, y, SelAlphaAt(document, QPoint(x, y)), expected);
                return false;
            }
        }
    return true;
}

std::vector<int> SelAlphas(KLDocumentInterface* document, const QRect& area)
{
    std::vector<int> alphas;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            alphas.push_back(SelAlphaAt(document, QPoint(x, y)));
    return alphas;
}

SelectionCommandData* SelShapeData(KLDocumentInterface* document, SelOp op, const QPainterPath& shape)
{
    auto* data = new SelectionCommandData;
    data->SetSelectionOp(op);
    data->SetSelectionGeometry(shape);
    // Records the current selection for the undo, so this has to be called after the selection is
    // set up and before the command runs.
    data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    return data;
}

MWSelectionCommandData* SelMaskData(KLDocumentInterface* document, SelOp op, const SelImage& mask,
                                    const QPoint& position)
{
    auto* data = new MWSelectionCommandData;
    // A document without a selection is recorded by the flag alone, with no mask for the undo. As
    // in SelShapeData(), the old selection is read here, so the call must come before the change.
    data->SetNoUndoSelection(!document->HasSelection());
    if (document->HasSelection())
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    data->SetRedoSel(position, mask, op);
    return data;
}

QPainterPath SelRectShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRect(rect);
    return shape;
}
} // namespace

// Lets QVariant hold the rule, which addColumn() and QFETCH need for a column of this type. The
// macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(SelRule)

class TestSelectionCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Pushes command, checks the selection against rule and geometry, and
    // runs undo and redo twice after the data was written out.
    void RunThrough(HistoryFixture&, KLDocumentInterface* document, KeloCommand* command, const QRect& area,
                    const SelRule& rule, const QRect& geometry, int stateStep)
    {
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // The push performs the change, so all that describes the old state is read first: the
        // snapshot for comparing after each undo, the alphas as input for the rule.
        const SelSnapshot before = SelTake(document);
        const std::vector<int> alphas = SelAlphas(document, area);
        const int state = document->GetDocumentState();
        stack.push(command);
        QVERIFY(SelMatches(document, area, alphas, rule));
        QCOMPARE(document->GetSelectionGeometry(), geometry);
        QCOMPARE(document->GetDocumentState(), state + stateStep);
        const SelSnapshot after = SelTake(document);
        // The second round starts from a selection that a redo has put back, not from the first
        // push, so it also shows that the data survives being used once. The wait before each step
        // lets the stack finish writing, and the file check proves that there is something on
        // disk.
        for (int round = 0; round < 2; ++round)
        {
            HistoryFixture::WaitForJobs();
            QVERIFY(!HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
            stack.undo();
            QVERIFY(SelSame(SelTake(document), before));
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
            QVERIFY(SelSame(SelTake(document), after));
            QCOMPARE(document->GetDocumentState(), state + stateStep);
        }
    }

private slots:
    void shapeOperations_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<SelRule>("rule");
        QTest::addColumn<QRect>("geometry");

        // The selection: 8 x 6 at (2, 3), partial alphas everywhere.
        const QRect s(2, 3, 8, 6);
        // The selection covers x 2 to 9 and y 3 to 8, the shape x 5 to 14 and y 1 to 5. Their
        // union is 13 x 8 at (2, 1), and their overlap is 5 x 3 at (5, 3), which are the
        // geometries expected for add and intersect.
        const QRect shape(5, 1, 10, 5);
        QTest::newRow("add") << int(SelectionCommandData::Add) << QRectF(shape)
                             << SelRule([=](const QPoint& p, int a) { return shape.contains(p) ? 255 : a; })
                             << QRect(2, 1, 13, 8);
        QTest::newRow("intersect") << int(SelectionCommandData::Intersect) << QRectF(shape)
                                   << SelRule([=](const QPoint& p, int a) { return shape.contains(p) ? a : 0; })
                                   << QRect(5, 3, 5, 3);
        // The geometry stays that of the old selection: a subtract clears alphas but does not
        // shrink the mask, even where nothing is left.
        QTest::newRow("subtract") << int(SelectionCommandData::Subtract) << QRectF(shape)
                                  << SelRule([=](const QPoint& p, int a) { return shape.contains(p) ? 0 : a; })
                                  << s;
        QTest::newRow("replace") << int(SelectionCommandData::Replace) << QRectF(shape)
                                 << SelRule([=](const QPoint& p, int) { return shape.contains(p) ? 255 : 0; })
                                 << shape;
        // Sized by the truncated width and height, placed at the rounded
        // top-left.
        QTest::newRow("replace rounded") << int(SelectionCommandData::Replace) << QRectF(10.6, 0, 5.7, 3)
                                         << SelRule([](const QPoint& p, int) {
                                                // The left edge 10.6 rounds to 11 and the width 5.7
                                                // is cut to 5, so x runs from 11 to 15. Rounding the
                                                // right edge, 16.3, would also take in neither more
                                                // nor less than this, but the width is what decides.
                                                return QRect(11, 0, 5, 3).contains(p) ? 255 : 0;
                                            })
                                         << QRect(11, 0, 5, 3);
        QTest::newRow("subtract all") << int(SelectionCommandData::Subtract) << QRectF(0, 0, 20, 20)
                                      << SelRule([](const QPoint&, int) { return 0; }) << s;
        // Nothing overlaps here, and the intersect ends with an empty geometry, while "subtract
        // all" keeps its 8 x 6 rectangle with every alpha at 0. Both count as no selection.
        QTest::newRow("intersect apart") << int(SelectionCommandData::Intersect) << QRectF(30, 30, 4, 4)
                                         << SelRule([](const QPoint&, int) { return 0; }) << QRect(0, 0, 0, 0);
    }

    void shapeOperations()
    {
        QFETCH(int, op);
        QFETCH(QRectF, shape);
        QFETCH(SelRule, rule);
        QFETCH(QRect, geometry);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        auto* command = new SelectionCommand(document);
        command->SetCommandData(SelShapeData(document, SelOp(op), SelRectShape(shape)));
        command->setText(QStringLiteral("Make selection from path"));
        RunThrough(fixture, document, command, QRect(0, 0, 40, 40), rule, geometry, 1);
        // RunThrough() ends on a redo, so this looks at the changed selection. The tag is compared
        // with a QByteArray to compare the text and not two pointers.
        QCOMPARE(document->HasSelection(), QTest::currentDataTag() != QByteArray("subtract all")
                                               && QTest::currentDataTag() != QByteArray("intersect apart"));
    }

    void intersectCutsToTheSelectedCorner()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        // Only the lower right 3 x 3 pixels of the mask are painted. With the mask at (1, 1) they
        // lie at 8 to 10 in the document, and although the shape covers the whole mask, the
        // geometry is expected to shrink to them.
        SelImage mask(10, 10);
        for (int y = 7; y < 10; ++y)
            for (int x = 7; x < 10; ++x)
                mask.SetColor(x, y, KLRGBA32i(0x80000000u));
        SelSet(document, mask, QPoint(1, 1));
        SelectionCommand command(document);
        std::unique_ptr<SelectionCommandData> data(
            SelShapeData(document, SelectionCommandData::Intersect, SelRectShape(QRectF(0, 0, 20, 20))));
        command.redoExec(data.get());
        QCOMPARE(document->GetSelectionGeometry(), QRect(8, 8, 3, 3));
        QCOMPARE(SelAlphaAt(document, QPoint(8, 8)), 0x80);
    }

    void shapeWithoutRecordOrData()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(4, 4), 1), QPoint(2, 2));
        const SelSnapshot before = SelTake(document);
        const int state = document->GetDocumentState();
        SelectionCommand command(document);
        // A record with nothing set, a record of the other command's class and a null pointer must
        // each leave the selection and the state counter as they were.
        SelectionCommandData empty;
        MWSelectionCommandData foreign;
        command.redoExec(&empty);
        command.redoExec(&foreign);
        command.redoExec(nullptr);
        QVERIFY(SelSame(SelTake(document), before));
        QCOMPARE(document->GetDocumentState(), state);
        SelectionCommand orphan(nullptr);
        // The record is a proper one taken from a real document, so it is the missing document in
        // the command that stops this redo.
        std::unique_ptr<SelectionCommandData> add(SelShapeData(document, SelectionCommandData::Add, QPainterPath()));
        orphan.redoExec(add.get());
        QVERIFY(SelSame(SelTake(document), before));
        // Undo without a record empties the selection.
        command.undoExec(&empty);
        QCOMPARE(document->GetSelectionGeometry(), QRect());
        QCOMPARE(document->GetSelectionMaskOffset(), QPoint(0, 0));
        QVERIFY(!document->HasSelection());
        // The undo counts one step down although none of the redos above counted up, hence one
        // less than at the start.
        QCOMPARE(document->GetDocumentState(), state - 1);
    }

    void maskOperations_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<SelRule>("rule");
        QTest::addColumn<QRect>("geometry");

        // The selection: 8 x 6 at (2, 3); the new mask's alphas come from
        // SelPartialMask(placed size, 9) at placed.
        const auto m = [](const QRect& placed) {
            // The mask is built in the outer lambda and copied into the inner one, together with
            // the rectangle, so the returned function can outlive this call.
            const SelImage mask = SelPartialMask(placed.size(), 9);
            return [=](const QPoint& p) {
                return placed.contains(p) ? int(mask.GetColor(p - placed.topLeft()).argb >> 24) : 0;
            };
        };
        // The selection covers x 2 to 9 and y 3 to 8. The first rectangle runs past its right edge
        // to x 14, the second lies wholly within it, and the third starts above and left of it, at
        // a negative x.
        const QRect right(6, 5, 9, 2);
        const QRect inside(3, 4, 4, 3);
        const QRect upLeft(-1, 1, 6, 5);
        // Alphas are added and capped at 255. At (7, 5) the selection has 212 and the new mask 60,
        // so 272 becomes 255; at (6, 5) it is 181 + 29 = 210.
        QTest::newRow("add outside") << int(SelectionCommandData::Add) << right
                                     << SelRule([=](const QPoint& p, int a) { return qMin(255, a + m(right)(p)); })
                                     << QRect(2, 3, 13, 6);
        QTest::newRow("add inside") << int(SelectionCommandData::Add) << inside
                                    << SelRule([=](const QPoint& p, int a) { return qMin(255, a + m(inside)(p)); })
                                    << QRect(2, 3, 8, 6);
        QTest::newRow("intersect") << int(SelectionCommandData::Intersect) << right
                                   << SelRule([=](const QPoint& p, int a) { return qMin(a, m(right)(p)); })
                                   << QRect(6, 5, 4, 2);
        // The difference stops at 0: at (2, 3) the selection has 23 and the new mask 156. Pixels
        // of the new mask outside the selection have nothing to take from, so the geometry stays
        // as it was.
        QTest::newRow("subtract up left") << int(SelectionCommandData::Subtract) << upLeft
                                          << SelRule([=](const QPoint& p, int a) { return qMax(0, a - m(upLeft)(p)); })
                                          << QRect(2, 3, 8, 6);
        QTest::newRow("replace") << int(SelectionCommandData::Replace) << right
                                 << SelRule([=](const QPoint& p, int) { return m(right)(p); }) << right;
    }

    void maskOperations()
    {
        QFETCH(int, op);
        QFETCH(QRect, placed);
        QFETCH(SelRule, rule);
        QFETCH(QRect, geometry);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        auto* command = new MWSelectionCommand(document, true);
        // The size and the variant 9 must match the mask that the rules in maskOperations_data()
        // rebuild, or the expected alphas are those of another mask.
        command->SetCommandData(SelMaskData(document, SelOp(op), SelPartialMask(placed.size(), 9), placed.topLeft()));
        command->setText(QStringLiteral("Load selection"));
        // The area starts at -2 to include the column at x = -1 that "subtract up left" places
        // outside the document. The step is 0 because this command leaves the state counter alone,
        // unlike SelectionCommand.
        RunThrough(fixture, document, command, QRect(-2, -2, 44, 44), rule, geometry, 0);
    }

    void maskSubtractOfEverything()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        // Opaque and larger than the selection on every side, so each alpha drops to 0. The
        // rectangle remains, yet the document reports no selection.
        SelImage full(20, 20);
        full.Fill(KLRGBA32i(0xFF000000u));
        MWSelectionCommand command(document, true);
        std::unique_ptr<MWSelectionCommandData> data(
            SelMaskData(document, SelectionCommandData::Subtract, full, QPoint(0, 0)));
        command.redoExec(data.get());
        QCOMPARE(document->GetSelectionGeometry(), QRect(2, 3, 8, 6));
        QVERIFY(!document->HasSelection());
    }

    void maskCommandMadeAfterTheChange()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        // Built while the old selection is still in place, since SelMaskData() records it for the
        // undo. After the next SelSet() it would record the new one.
        auto* data = SelMaskData(document, SelectionCommandData::Replace, SelPartialMask(QSize(5, 5), 2), QPoint(20, 20));
        const SelSnapshot old = SelTake(document);
        // The caller has already put the new selection in.
        SelSet(document, SelPartialMask(QSize(5, 5), 2), QPoint(20, 20));
        const SelSnapshot changed = SelTake(document);
        const int state = document->GetDocumentState();
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // With false the first redo, run by the push, takes the change as already made and leaves
        // the selection alone. The redo after the undo does apply the stored mask, as the last
        // comparison shows.
        auto* command = new MWSelectionCommand(document, false);
        command->SetCommandData(data);
        // Created after the selection was replaced, so it counts signals from the push alone.
        QSignalSpy selectionChanged(document, &KLDocumentInterface::SelectionChanged);
        stack.push(command);
        QCOMPARE(selectionChanged.count(), 0);
        QVERIFY(SelSame(SelTake(document), changed));
        HistoryFixture::WaitForJobs();
        stack.undo();
        QVERIFY(SelSame(SelTake(document), old));
        HistoryFixture::WaitForJobs();
        stack.redo();
        QVERIFY(SelSame(SelTake(document), changed));
        QCOMPARE(document->GetDocumentState(), state);
    }

    void maskSignalOrdersAndEmptyUndo()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        QVERIFY(!document->HasSelection());
        MWSelectionCommand command(document, true);
        std::unique_ptr<MWSelectionCommandData> data(
            SelMaskData(document, SelectionCommandData::Replace, SelPartialMask(QSize(5, 5), 2), QPoint(7, 8)));
        // Both slots append to one list, so the list shows the order in which the two signals
        // arrive.
        QStringList order;
        connect(document, &KLDocumentInterface::SelectionChanged, this, [&] { order << QStringLiteral("changed"); });
        connect(document, &KLDocumentInterface::SelectionMovedTo, this, [&] { order << QStringLiteral("moved"); });
        command.redoExec(data.get());
        // The redo reports the move before the change and the undo the other way round. The list
        // is cleared in between so that each direction is checked by itself.
        QCOMPARE(order, QStringList({QStringLiteral("moved"), QStringLiteral("changed")}));
        order.clear();
        command.undoExec(data.get());
        QCOMPARE(order, QStringList({QStringLiteral("changed"), QStringLiteral("moved")}));
        QCOMPARE(document->GetSelectionGeometry(), QRect());
        QCOMPARE(document->GetSelectionMaskOffset(), QPoint(0, 0));
        QVERIFY(!document->HasSelection());
    }

    void maskBadInput()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        const SelSnapshot before = SelTake(document);
        // No document: the perform flag stays false, so a later redo with a
        // document would still only mark it.
        MWSelectionCommand orphan(nullptr, false);
        orphan.redoExec(nullptr);
        MWSelectionCommand command(document, true);
        MWSelectionCommandData empty;
        SelectionCommandData foreign;
        // An empty record and one of the other command's class are turned down, the latter in both
        // directions, and the selection stays as it was.
        command.redoExec(&empty);
        command.redoExec(&foreign);
        command.undoExec(&foreign);
        QVERIFY(SelSame(SelTake(document), before));
        // An operation outside 0..3 changes nothing.
        std::unique_ptr<MWSelectionCommandData> odd(
            SelMaskData(document, SelOp(7), SelPartialMask(QSize(3, 3), 1), QPoint(0, 0)));
        command.redoExec(odd.get());
        QVERIFY(SelSame(SelTake(document), before));
    }

    void recordStreams()
    {
        HistoryFixture fixture;
        CommandStreamFixture streams(m_dir.path());
        MWSelectionCommandData data;
        data.SetNoUndoSelection(true);
        data.SetRedoSel(QPoint(4, -5), SelPartialMask(QSize(3, 2), 1), SelectionCommandData::Subtract);
        bool ok = false;
        const QByteArray bytes = streams.WriteOut(data, &ok);
        QVERIFY(ok);
        // The record ends with the flag byte 01 for "no undo selection" and then the operation as
        // four bytes, low byte first: 02 00 00 00 is Subtract.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("0102000000")));
        MWSelectionCommandData back;
        QVERIFY(streams.ReadBack(bytes, back));
        QPoint position;
        SelImage mask;
        // Starts as a different operation from the one stored, so the comparison below passes only
        // if GetRedoSel() has filled it in.
        SelOp op = SelectionCommandData::Replace;
        back.GetRedoSel(position, mask, op);
        QCOMPARE(position, QPoint(4, -5));
        QCOMPARE(op, SelectionCommandData::Subtract);
        QVERIFY(HistoryFixture::SamePixels(mask, SelPartialMask(QSize(3, 2), 1)));
        QVERIFY(!back.GetHasUndoSelection());
        // A flag byte above 1 reads as true.
        QByteArray flagged = bytes;
        // The operation takes the last four bytes, so the flag is the fifth from the end.
        flagged[flagged.size() - 5] = char(7);
        MWSelectionCommandData seven;
        QVERIFY(streams.ReadBack(flagged, seven));
        QVERIFY(!seven.GetHasUndoSelection());
        // Tries each proper prefix, from no bytes to all but the last; a reader that accepts one
        // of them would take a cut record for a whole one.
        for (int length = 0; length < bytes.size(); ++length)
        {
            MWSelectionCommandData cut;
            QVERIFY2(!streams.ReadBack(bytes.left(length), cut), qPrintable(QString::number(length)));
        }

        SelectionCommandData shape;
        shape.SetSelectionOp(SelectionCommandData::Intersect);
        shape.SetSelectionGeometry(SelRectShape(QRectF(1, 2, 3, 4)));
        shape.SetUndoSel(QPoint(9, 8), SelPartialMask(QSize(2, 2), 5));
        const QByteArray shapeBytes = streams.WriteOut(shape, &ok);
        QVERIFY(ok);
        // Here the operation comes first and with the high byte first, so Intersect is 00 00 00
        // 01, the reverse byte order of the other record's tail.
        QVERIFY(shapeBytes.startsWith(QByteArray::fromHex("00000001")));
        SelectionCommandData shapeBack;
        QVERIFY(streams.ReadBack(shapeBytes, shapeBack));
        QCOMPARE(*shapeBack.GetSelectionOp(), SelectionCommandData::Intersect);
        QCOMPARE(*shapeBack.GetGeometry(), SelRectShape(QRectF(1, 2, 3, 4)));
        for (int length = 0; length < shapeBytes.size(); ++length)
        {
            SelectionCommandData cut;
            QVERIFY(!streams.ReadBack(shapeBytes.left(length), cut));
        }
        // A record with nothing set can't be written: it reports failure and leaves no bytes
        // behind, instead of a partial record.
        SelectionCommandData none;
        QVERIFY(!none.Serialize(nullptr));
        QCOMPARE(streams.WriteOut(none, &ok).size(), 0);
        QVERIFY(!ok);
    }

    void readersSeeTheMaskWholeUntilTheyLetGo()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        SelSet(document, SelPartialMask(QSize(8, 6), 3), QPoint(2, 3));
        const SelImage before = document->GetSelectionMask().Clone();
        // Two signals set the order: held says that the reader has its lock, redoStarting that the
        // redo is about to begin. The reader's lambda uses these locals by reference, so the
        // thread must end before they go out of scope.
        QSemaphore held;
        QSemaphore redoStarting;
        bool unchanged = false;
        QThread* reader = QThread::create([&] {
            KLDocumentSelectionLockerForRead locker(document);
            held.release();
            redoStarting.acquire();
            // The GUI thread is now in its redo; give it time to try.
            QThread::msleep(100);
            unchanged = HistoryFixture::SamePixels(document->GetSelectionMask(), before);
        });
        reader->start();
        // Without this wait the redo could run before the reader has its lock, and there would be
        // nothing to hold it back.
        held.acquire();
        MWSelectionCommand command(document, true);
        std::unique_ptr<MWSelectionCommandData> data(
            SelMaskData(document, SelectionCommandData::Add, SelPartialMask(QSize(3, 3), 4), QPoint(3, 4)));
        // Must come before the redo, which waits for the reader's lock. The other way round, the
        // reader would wait for this signal and the redo for the reader, and neither would go on.
        redoStarting.release();
        command.redoExec(data.get());
        // The reader sets unchanged in its own thread, so the flag is read only after the thread
        // has ended. The mask must then differ from the old one, which shows that the redo was
        // held up and not dropped.
        QVERIFY(reader->wait(10000));
        delete reader;
        QVERIFY(unchanged);
        QVERIFY(!HistoryFixture::SamePixels(document->GetSelectionMask(), before));
    }
};

VARNEX_TEST_MAIN(TestSelectionCommands)
#include "tst_selectioncommands.moc"
