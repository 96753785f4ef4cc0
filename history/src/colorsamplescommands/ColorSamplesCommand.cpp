/*
 * Adds, removes, clears or moves colour sample points, depending on the type of the command data.
 * Usable checks the data and the document first; then the redo or undo function finds the matching
 * type and edits the sample model. The display formats travel both ways: a step that removes
 * points saves their formats in the data, and the step that brings the points back applies them.
 * The document's state moves even when there is no model or the data yields no point.
 */
#include "ColorSamplesCommand.h"

#include "ColorSamplesCommandData.h"
#include "KLColorSampleModel.h"
#include "KLCommandSupport.h"
#include "KLLog.h"

#include <QtGui/QColor>

namespace
{
const char* const kSamplesPath = "src\\colorsamplescommands\\colorsamplescommand";

using SampleFormat = KLColorSampleModel::SampleFormat;

// Applies the change that the data describes. Data without the values it needs leaves the model as
// it is.
void SamplesRedo(KLColorSampleModel& model, KeloCommandData* data)
{
    if (auto* add = KLCommandSupport::Cast<ColorSamplesCommandDataAdd>(data))
    {
        QPoint point;
        if (!add->GetSamplePoint(point))
            return;
        // The new point always goes to the end; its colour is worked out
        // when it is next asked for.
        const int row = model.rowCount();
        model.InsertPoint(row, point, QColor());
        model.SetDisplayFormat(row, SampleFormat(add->GetDisplayFormat()));
    }
    else if (auto* remove = KLCommandSupport::Cast<ColorSamplesCommandDataRemove>(data))
    {
        int index = -1;
        QPoint point;
        if (!remove->GetSamplePoint(index, point))
            return;
        // Saved before the row goes, since the data has only the point and the undo needs the
        // format as well.
        remove->SetDisplayFormat(model.GetDisplayFormat(index));
        model.RemovePoint(index);
    }
    else if (auto* clear = KLCommandSupport::Cast<ColorSamplesCommandDataClear>(data))
    {
        // Only the formats are collected here, in row order; the points themselves are already in
        // the data, and the undo pairs the two by position.
        std::vector<int> formats;
        for (int row = 0; row < model.rowCount(); ++row)
            formats.push_back(model.GetDisplayFormat(row));
        clear->SetDisplayFormats(formats);
        model.removeRows(0, model.rowCount());
    }
    else if (auto* move = KLCommandSupport::Cast<ColorSamplesCommandDataMove>(data))
    {
        int index = -1;
        QPoint offset;
        // The move is stored as an offset, not as a target: a point at (10, 10) with offset (5,
        // -3) goes to (15, 7), and the undo subtracts the same offset.
        if (move->GetData(index, offset))
            model.SetPoint(index, model.GetPoint(index) + offset);
    }
}

// Reverses SamplesRedo. It expects the model as that redo left it, because rows are found by
// position.
void SamplesUndo(KLColorSampleModel& model, KeloCommandData* data)
{
    if (auto* add = KLCommandSupport::Cast<ColorSamplesCommandDataAdd>(data))
    {
        // The added point is the last row, wherever the data says it was.
        const int last = model.rowCount() - 1;
        if (last < 0)
            return;
        // Takes along a format changed since the point was added, so that a later redo brings it
        // back with that format.
        add->SetDisplayFormat(model.GetDisplayFormat(last));
        model.RemovePoint(last);
    }
    else if (auto* remove = KLCommandSupport::Cast<ColorSamplesCommandDataRemove>(data))
    {
        int index = -1;
        QPoint point;
        if (!remove->GetSamplePoint(index, point))
            return;
        // The point goes in first, at its old row, so that the format set next lands on it and not
        // on the point that had moved up.
        model.InsertPoint(index, point, QColor());
        model.SetDisplayFormat(index, SampleFormat(remove->GetDisplayFormat()));
    }
    else if (auto* clear = KLCommandSupport::Cast<ColorSamplesCommandDataClear>(data))
    {
        std::vector<QPoint> points;
        if (!clear->GetData(points))
            return;
        std::vector<int> formats;
        clear->GetDisplayFormats(formats);
        for (size_t i = 0; i < points.size(); ++i)
        {
            // A point the first redo found no row for keeps format 0.
            model.InsertPoint(model.rowCount(), points[i], QColor());
            // Row i is the point just appended, because the clear left the model empty. With three
            // points and two saved formats, rows 0 and 1 get theirs and row 2 gets 0.
            model.SetDisplayFormat(int(i), SampleFormat(i < formats.size() ? formats[i] : 0));
        }
    }
    else if (auto* move = KLCommandSupport::Cast<ColorSamplesCommandDataMove>(data))
    {
        int index = -1;
        QPoint offset;
        if (move->GetData(index, offset))
            model.SetPoint(index, model.GetPoint(index) - offset);
    }
}
} // namespace

ColorSamplesCommand::ColorSamplesCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

ColorSamplesCommand::~ColorSamplesCommand() = default;

// Tells whether a step may run, and logs why not. Only the lowest and highest types are compared,
// so the sample data types must stay in one unbroken range from Add to Move.
bool ColorSamplesCommand::Usable(KeloCommandData* data) const
{
    // Missing data is treated as type 0, so that the range check handles it too.
    const unsigned int type = data ? data->GetDataType() : 0;
    if (type < ColorSamplesCommandDataAdd::DataType || type > ColorSamplesCommandDataMove::DataType)
    {
        KL_LOG_ERROR(kSamplesPath, QStringLiteral("Error input data."));
        return false;
    }
    if (!m_document)
    {
        KL_LOG_ERROR(kSamplesPath, QStringLiteral("Error command. No Document."));
        return false;
    }
    return true;
}

void ColorSamplesCommand::RedoExecute(KeloCommandData* data)
{
    if (!Usable(data))
        return;
    if (KLColorSampleModel* model = m_document->GetColorSamples())
        SamplesRedo(*model, data);
    KLCommandSupport::MoveState(m_document, 1);
}

void ColorSamplesCommand::UndoExecute(KeloCommandData* data)
{
    if (!Usable(data))
        return;
    if (KLColorSampleModel* model = m_document->GetColorSamples())
        SamplesUndo(*model, data);
    KLCommandSupport::MoveState(m_document, -1);
}
