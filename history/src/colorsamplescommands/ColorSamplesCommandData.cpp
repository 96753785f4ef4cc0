#include "ColorSamplesCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

struct ColorSamplesCommandDataRemove::Values
{
    int index = -1;
    QPoint point;
};

struct ColorSamplesCommandDataMove::Values
{
    int index = -1;
    QPoint offset;
};

ColorSamplesCommandDataAdd::ColorSamplesCommandDataAdd() = default;

ColorSamplesCommandDataAdd::~ColorSamplesCommandDataAdd() = default;

void ColorSamplesCommandDataAdd::SetSamplePoint(const QPoint& point)
{
    KLCommandSupport::Record(m_point) = point;
}

bool ColorSamplesCommandDataAdd::GetSamplePoint(QPoint& point) const
{
    if (!m_point)
        return false;
    point = *m_point;
    return true;
}

void ColorSamplesCommandDataAdd::SetDisplayFormat(int format)
{
    m_displayFormat = format;
}

int ColorSamplesCommandDataAdd::GetDisplayFormat() const
{
    return m_displayFormat;
}

bool ColorSamplesCommandDataAdd::Serialize(IWriter* writer)
{
    return writer && m_point && writer->WritePoint(*m_point);
}

bool ColorSamplesCommandDataAdd::Deserialize(IReader* reader)
{
    return reader && reader->ReadPoint(KLCommandSupport::Record(m_point));
}

void ColorSamplesCommandDataAdd::ReleaseSerializeData()
{
    m_point.reset();
}

unsigned int ColorSamplesCommandDataAdd::GetDataType() const
{
    return DataType;
}

ColorSamplesCommandDataRemove::ColorSamplesCommandDataRemove() = default;

ColorSamplesCommandDataRemove::~ColorSamplesCommandDataRemove() = default;

void ColorSamplesCommandDataRemove::SetSamplePoint(int index, const QPoint& point)
{
    Values& values = KLCommandSupport::Record(m_values);
    values.index = index;
    values.point = point;
}

bool ColorSamplesCommandDataRemove::GetSamplePoint(int& index, QPoint& point) const
{
    if (!m_values)
        return false;
    index = m_values->index;
    point = m_values->point;
    return true;
}

void ColorSamplesCommandDataRemove::SetDisplayFormat(int format)
{
    m_displayFormat = format;
}

int ColorSamplesCommandDataRemove::GetDisplayFormat() const
{
    return m_displayFormat;
}

bool ColorSamplesCommandDataRemove::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const bool point = writer->WritePoint(m_values->point);
    return writer->WriteInt(m_values->index) && point;
}

bool ColorSamplesCommandDataRemove::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = KLCommandSupport::Record(m_values);
    const bool point = reader->ReadPoint(values.point);
    return reader->ReadInt(values.index) && point;
}

void ColorSamplesCommandDataRemove::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int ColorSamplesCommandDataRemove::GetDataType() const
{
    return DataType;
}

ColorSamplesCommandDataClear::ColorSamplesCommandDataClear() = default;

ColorSamplesCommandDataClear::~ColorSamplesCommandDataClear() = default;

void ColorSamplesCommandDataClear::SetData(const std::vector<QPoint>& points)
{
    KLCommandSupport::Record(m_points) = points;
}

bool ColorSamplesCommandDataClear::GetData(std::vector<QPoint>& points) const
{
    if (!m_points)
        return false;
    points = *m_points;
    return true;
}

void ColorSamplesCommandDataClear::SetDisplayFormats(const std::vector<int>& formats)
{
    m_displayFormats = formats;
}

void ColorSamplesCommandDataClear::GetDisplayFormats(std::vector<int>& formats) const
{
    formats = m_displayFormats;
}

bool ColorSamplesCommandDataClear::Serialize(IWriter* writer)
{
    if (!writer || !m_points)
        return false;
    bool written = writer->WriteInt(int(m_points->size()));
    for (const QPoint& point : *m_points)
        written = writer->WritePoint(point) && written;
    return written;
}

bool ColorSamplesCommandDataClear::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    std::vector<QPoint>& points = KLCommandSupport::Record(m_points);
    int count = 0;
    if (!reader->ReadInt(count) || count < 0)
        return false;
    for (int entry = 0; entry < count; ++entry)
    {
        QPoint point;
        if (!reader->ReadPoint(point))
            return false;
        points.push_back(point);
    }
    return true;
}

void ColorSamplesCommandDataClear::ReleaseSerializeData()
{
    m_points.reset();
}

unsigned int ColorSamplesCommandDataClear::GetDataType() const
{
    return DataType;
}

ColorSamplesCommandDataMove::ColorSamplesCommandDataMove() = default;

ColorSamplesCommandDataMove::~ColorSamplesCommandDataMove() = default;

void ColorSamplesCommandDataMove::SetData(int index, const QPoint& offset)
{
    Values& values = KLCommandSupport::Record(m_values);
    values.index = index;
    values.offset = offset;
}

bool ColorSamplesCommandDataMove::GetData(int& index, QPoint& offset) const
{
    if (!m_values)
        return false;
    index = m_values->index;
    offset = m_values->offset;
    return true;
}

bool ColorSamplesCommandDataMove::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const bool index = writer->WriteInt(m_values->index);
    return writer->WritePoint(m_values->offset) && index;
}

bool ColorSamplesCommandDataMove::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = KLCommandSupport::Record(m_values);
    const bool index = reader->ReadInt(values.index);
    return reader->ReadPoint(values.offset) && index;
}

void ColorSamplesCommandDataMove::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int ColorSamplesCommandDataMove::GetDataType() const
{
    return DataType;
}
