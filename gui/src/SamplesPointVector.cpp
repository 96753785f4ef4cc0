/*
 * Holds a list of points and announces the edits made through its methods with signals. Each edit
 * changes the vector first and emits afterwards, so a connected slot already finds the new
 * contents. Writes through the references that operator[] and At return send no signal; SetData is
 * the way to change a point and have it reported.
 */
#include "SamplesPointVector.h"

#include <algorithm>

SamplesPointVector::SamplesPointVector(QObject* parent)
    : QObject(parent)
{
}

SamplesPointVector::SamplesPointVector(int count, QObject* parent)
    : SamplesPointVector(count, QPoint(), parent)
{
}

// A negative count becomes 0; cast straight to size_t, -3 would turn into an enormous length.
SamplesPointVector::SamplesPointVector(int count, const QPoint& value, QObject* parent)
    : QObject(parent)
    , m_points(static_cast<size_t>(std::max(count, 0)), value)
{
}

SamplesPointVector::~SamplesPointVector() = default;

unsigned int SamplesPointVector::Size() const
{
    return static_cast<unsigned int>(m_points.size());
}

QPoint& SamplesPointVector::operator[](unsigned int index)
{
    return m_points[index];
}

const QPoint& SamplesPointVector::operator[](unsigned int index) const
{
    return m_points[index];
}

QPoint& SamplesPointVector::At(unsigned int index)
{
    return m_points.at(index);
}

const QPoint& SamplesPointVector::At(unsigned int index) const
{
    return m_points.at(index);
}

void SamplesPointVector::PushBack(const QPoint& point)
{
    m_points.push_back(point);
    emit ElementInserted(static_cast<int>(Size() - 1));
}

void SamplesPointVector::Insert(unsigned int index, const QPoint& point)
{
    // Any index at or past the end appends, and the signal then carries the real position:
    // Insert(9, p) on 3 points reports 3.
    if (index >= Size())
    {
        PushBack(point);
        return;
    }
    m_points.insert(m_points.begin() + index, point);
    emit ElementInserted(static_cast<int>(index));
}

void SamplesPointVector::SetData(unsigned int index, const QPoint& point)
{
    // An index out of range or an equal point leaves the vector alone and sends no signal.
    if (index >= Size() || m_points[index] == point)
        return;
    m_points[index] = point;
    emit ElementChanged(static_cast<int>(index));
}

void SamplesPointVector::Erase(unsigned int index)
{
    if (index >= Size())
        return;
    m_points.erase(m_points.begin() + index);
    emit ElementErased(static_cast<int>(index));
}

void SamplesPointVector::PopBack()
{
    m_points.pop_back();
    // After the removal Size() equals the index the point had: of 3 points, index 2 went and
    // Size() is 2.
    emit ElementErased(static_cast<int>(Size()));
}

void SamplesPointVector::Clear()
{
    if (m_points.empty())
        return;
    m_points.clear();
    emit Cleared();
}

void SamplesPointVector::SetFrom(const std::vector<QPoint>& points)
{
    m_points = points;
    emit DataChanged();
}

void SamplesPointVector::GetTo(std::vector<QPoint>& points)
{
    points = m_points;
}

unsigned int SamplesPointVector::FindFirst(const QPoint& point) const
{
    const auto it = std::find(m_points.begin(), m_points.end(), point);
    // "Not found" is -1 converted to unsigned, the largest unsigned int, so callers compare with
    // that and not with a negative number.
    return it == m_points.end() ? static_cast<unsigned int>(-1) : static_cast<unsigned int>(it - m_points.begin());
}

unsigned int SamplesPointVector::FindLast(const QPoint& point) const
{
    const auto it = std::find(m_points.rbegin(), m_points.rend(), point);
    return it == m_points.rend() ? static_cast<unsigned int>(-1)
                                 : static_cast<unsigned int>(m_points.rend() - it - 1);
}
