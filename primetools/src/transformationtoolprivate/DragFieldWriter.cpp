/*
 * Keeps at most one pending text per field in m_pending, which Set fills during a gesture and
 * Flush empties, through a queued call or directly when the gesture ends.
 */
#include "DragFieldWriter.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

#include <algorithm>

DragFieldWriter::DragFieldWriter(QObject* parent)
    : QObject(parent)
{
}

void DragFieldWriter::SetDeferred(bool deferred)
{
    m_deferred = deferred;
    if (!deferred)
        Flush();
}

void DragFieldWriter::Set(QLineEdit* field, const QString& text)
{
    if (!field)
        return;
    const auto pending =
        std::find_if(m_pending.begin(), m_pending.end(), [field](const Pending& entry) { return entry.field == field; });
    if (!m_deferred)
    {
        if (pending != m_pending.end())
            m_pending.erase(pending);
        Write(field, text);
        return;
    }
    if (pending != m_pending.end())
        pending->text = text;
    else
        m_pending.push_back({field, text});
    // One queued Flush serves all fields: ten calls for two fields leave two entries and one
    // posted call.
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &DragFieldWriter::Flush, Qt::QueuedConnection);
}

void DragFieldWriter::Flush()
{
    m_posted = false;
    std::vector<Pending> pending;
    // Swapped out first, so a Set made during the writes fills a fresh list and cannot disturb
    // this loop.
    pending.swap(m_pending);
    for (const Pending& entry : pending)
    {
        // Null if the field was destroyed while its text waited.
        if (entry.field)
            Write(entry.field, entry.text);
    }
}

void DragFieldWriter::Write(QLineEdit* field, const QString& text)
{
    // setText lays the field out and repaints it even for the same text.
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}
