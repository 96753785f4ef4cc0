#pragma once
// The data of the colour sample commands, one class per kind of change: an
// added point, a removed point (row and position), all points cleared (their
// positions in row order) and a moved point (row and offset). The stored
// values live in one record that the first setter (or Deserialize) creates
// and ReleaseSerializeData frees. The display formats that the commands keep
// while removing points live beside the record: they are never written and
// survive every release.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>
#include <vector>

class HISTORY_EXPORT ColorSamplesCommandDataAdd : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 7;

    ColorSamplesCommandDataAdd();
    ~ColorSamplesCommandDataAdd() override;
    ColorSamplesCommandDataAdd(const ColorSamplesCommandDataAdd&) = delete;
    ColorSamplesCommandDataAdd& operator=(const ColorSamplesCommandDataAdd&) = delete;

    void SetSamplePoint(const QPoint& point);
    bool GetSamplePoint(QPoint& point) const;
    void SetDisplayFormat(int format);
    int GetDisplayFormat() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QPoint> m_point;
    int m_displayFormat = 0;
};

class HISTORY_EXPORT ColorSamplesCommandDataRemove : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 8;

    ColorSamplesCommandDataRemove();
    ~ColorSamplesCommandDataRemove() override;
    ColorSamplesCommandDataRemove(const ColorSamplesCommandDataRemove&) = delete;
    ColorSamplesCommandDataRemove& operator=(const ColorSamplesCommandDataRemove&) = delete;

    void SetSamplePoint(int index, const QPoint& point);
    bool GetSamplePoint(int& index, QPoint& point) const;
    void SetDisplayFormat(int format);
    int GetDisplayFormat() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    int m_displayFormat = 0;
};

class HISTORY_EXPORT ColorSamplesCommandDataClear : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 9;

    ColorSamplesCommandDataClear();
    ~ColorSamplesCommandDataClear() override;
    ColorSamplesCommandDataClear(const ColorSamplesCommandDataClear&) = delete;
    ColorSamplesCommandDataClear& operator=(const ColorSamplesCommandDataClear&) = delete;

    // Replaces the whole list.
    void SetData(const std::vector<QPoint>& points);
    bool GetData(std::vector<QPoint>& points) const;
    void SetDisplayFormats(const std::vector<int>& formats);
    void GetDisplayFormats(std::vector<int>& formats) const;

    // Deserialize stops at the first failed read, so that a damaged count
    // never walks past the end of the file.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<std::vector<QPoint>> m_points;
    std::vector<int> m_displayFormats;
};

class HISTORY_EXPORT ColorSamplesCommandDataMove : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 10;

    ColorSamplesCommandDataMove();
    ~ColorSamplesCommandDataMove() override;
    ColorSamplesCommandDataMove(const ColorSamplesCommandDataMove&) = delete;
    ColorSamplesCommandDataMove& operator=(const ColorSamplesCommandDataMove&) = delete;

    void SetData(int index, const QPoint& offset);
    bool GetData(int& index, QPoint& offset) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
