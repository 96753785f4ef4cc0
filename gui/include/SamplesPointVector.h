#pragma once
// An observable list of sample point positions: every change emits a signal
// naming the element it touched, so views can follow edits one by one.

#include "gui_export.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <vector>

class GUI_EXPORT SamplesPointVector : public QObject
{
    Q_OBJECT
public:
    explicit SamplesPointVector(QObject* parent = nullptr);
    SamplesPointVector(int count, QObject* parent);
    SamplesPointVector(int count, const QPoint& value, QObject* parent);
    ~SamplesPointVector() override;

    unsigned int Size() const;
    // No range check: the caller passes an index below Size().
    QPoint& operator[](unsigned int index);
    const QPoint& operator[](unsigned int index) const;
    // Throws std::out_of_range from Size() on.
    QPoint& At(unsigned int index);
    const QPoint& At(unsigned int index) const;

    void PushBack(const QPoint& point);
    // An index from Size() on appends.
    void Insert(unsigned int index, const QPoint& point);
    void SetData(unsigned int index, const QPoint& point);
    void Erase(unsigned int index);
    // The vector must not be empty.
    void PopBack();
    void Clear();
    void SetFrom(const std::vector<QPoint>& points);
    void GetTo(std::vector<QPoint>& points);
    // The largest unsigned value when the point is absent.
    unsigned int FindFirst(const QPoint& point) const;
    unsigned int FindLast(const QPoint& point) const;

signals:
    void DataChanged();
    void ElementChanged(int ind);
    void ElementInserted(int ind);
    void ElementErased(int ind);
    void Cleared();

private:
    std::vector<QPoint> m_points;
};
