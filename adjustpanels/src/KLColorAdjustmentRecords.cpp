// The parameter records of tint, photo filter, colorize, black and white,
// threshold, colour enhancer and colour temperature, in one table: each
// record's defaults, its stream form (tag, older tag, log path and texts) and
// its fields in stream order. Reading, writing and the stream operators are
// the shared record code over that table.
#include "KLBlackAndWhiteWidget.h"
#include "KLColorEnhancerWidget.h"
#include "KLColorizeWidget.h"
#include "KLPhotoFilterWidget.h"
#include "KLTemperatureWidget.h"
#include "KLThresholdWidget.h"
#include "KLTintWidget.h"
#include "private/KLAdjustmentRecordStream.h"

#include <tuple>

// The four members of one record over its form and its fields in stream order
// (fields maps a record, const or not, to a tuple of references).
#define KL_COLOR_ADJUSTMENT_RECORD(Params, form, fields)                                                              \
    bool Params::Write(QDataStream& stream) const                                                                     \
    {                                                                                                                 \
        return KLAdjustmentRecordStream::WriteRecord(stream, form, fields(*this));                                    \
    }                                                                                                                 \
    bool Params::Read(QDataStream& stream)                                                                            \
    {                                                                                                                 \
        return KLAdjustmentRecordStream::ReadRecord(stream, form, fields(*this));                                     \
    }                                                                                                                 \
    QDataStream& operator>>(QDataStream& stream, Params& params)                                                      \
    {                                                                                                                 \
        return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, form.logPath, form.readError);                \
    }                                                                                                                 \
    QDataStream& operator<<(QDataStream& stream, const Params& params)                                                \
    {                                                                                                                 \
        return KLAdjustmentRecordStream::WriteOrLog(stream, params, form.logPath, form.writeError);                   \
    }

namespace
{
// The members are given by position: current tag, older tag, log path, read text, write text. A
// null older tag means that there is none. The last two are both plain strings, so swapping them
// would still compile.
const KLAdjustmentRecordStream::RecordForm TintForm{"VNTint 1.00000", nullptr, "src/KLTintWidget", "Read tint data error.",
                          "Write tint data error."};
// The auto& parameter lets one lambda serve both directions: Write passes a const record and
// std::tie yields const references, Read passes a writable one and gets writable references. The
// argument order is the stream order, so moving an argument would put stored values into other
// fields.
const auto TintFields = [](auto& p) { return std::tie(p.blackTone, p.whiteTone, p.amount, p.type); };

const KLAdjustmentRecordStream::RecordForm PhotoFilterForm{"VNPhotoFilter 1.00000", nullptr, "src/KLPhotoFilterWidget",
                                 "Read photo filter data error.", "Write photo filter data error."};
// The tuple holds references, not copies, so a value read through it lands directly in the record.
const auto PhotoFilterFields = [](auto& p) { return std::tie(p.color, p.density); };

// The tag says ColorizeFilter although the widget is KLColorizeWidget. It is stored data, so
// matching it to the class name would cut the link to records already saved.
const KLAdjustmentRecordStream::RecordForm ColorizeForm{"VNColorizeFilter 1.00000", nullptr, "src/KLColorizeWidget",
                              "Read colorize data error.", "Write colorize data error."};
const auto ColorizeFields = [](auto& p) { return std::tie(p.color, p.amount); };

// The mode comes first; an older record was written under the desaturate tag.
const KLAdjustmentRecordStream::RecordForm BlackAndWhiteForm{"VNBlackAndWhite 1.00000", "VNDesaturate 1.00000", "src/KLBlackAndWhiteWidget",
                                   "Read BlackAndWhite data error.", "Write BlackAndWhite data error."};
// The constructor below lists mode last, but this tuple, not the constructor, sets the stream
// order.
const auto BlackAndWhiteFields = [](auto& p) { return std::tie(p.mode, p.red, p.green, p.blue); };

const KLAdjustmentRecordStream::RecordForm ThresholdForm{"VNThreshold 1.00000", nullptr, "src/KLThresholdWidget", "Read threshold data error.",
                               "Write threshold data error."};
// A single field is still wrapped in a tuple, because the macro hands the same kind of argument to
// the record code for all records.
const auto ThresholdFields = [](auto& p) { return std::tie(p.level); };

// Affected is stored before amount.
const KLAdjustmentRecordStream::RecordForm ColorEnhancerForm{"VNColorEnhancer 1.00000", nullptr, "src/KLColorEnhancerWidget",
                                   "Read color enhancer data error.", "Write color enhancer data error."};
// Both fields default to 100, so a swapped order would not show with default values; test a change
// here with two different numbers.
const auto ColorEnhancerFields = [](auto& p) { return std::tie(p.affected, p.amount); };

const KLAdjustmentRecordStream::RecordForm TemperatureForm{"VNTemperature 1.00000", nullptr, "src/KLTemperatureWidget",
                                 "Read temperature data error.", "Write temperature data error."};
// Temperature, tint and strength default to 6500, 0 and 50, so a default record is streamed in
// that order.
const auto TemperatureFields = [](auto& p) { return std::tie(p.temperature, p.tint, p.strength); };
} // namespace

KLTintWidget::Params::Params()
    : blackTone(5, 6, 8)
    , whiteTone(170, 209, 255)
    , amount(75)
    , type(Average)
{
}
// Defines Write, Read and both stream operators for the record. It stands outside the unnamed
// namespace because the members belong to a class from a header, and below the form and the lambda
// because the expansion names both. No semicolon follows, as the macro ends with a function body.
KL_COLOR_ADJUSTMENT_RECORD(KLTintWidget::Params, TintForm, TintFields)

KLPhotoFilterWidget::Params::Params()
    : color(QStringLiteral("#EBB113"))
    , density(50)
{
}
// The default colour above is parsed from its hex text: EB, B1 and 13 give red 235, green 177 and
// blue 19.
KL_COLOR_ADJUSTMENT_RECORD(KLPhotoFilterWidget::Params, PhotoFilterForm, PhotoFilterFields)

KLColorizeWidget::Params::Params()
    : color(255, 210, 255)
    , amount(25)
{
}
KL_COLOR_ADJUSTMENT_RECORD(KLColorizeWidget::Params, ColorizeForm, ColorizeFields)

KLBlackAndWhiteWidget::Params::Params()
    : red(0.333f)
    , green(0.333f)
    , blue(0.333f)
    , mode(0)
{
}
// The three default shares of 0.333 add up to 0.999, not exactly 1. This is the one record here
// whose form carries an older tag.
KL_COLOR_ADJUSTMENT_RECORD(KLBlackAndWhiteWidget::Params, BlackAndWhiteForm, BlackAndWhiteFields)

KLThresholdWidget::Params::Params()
    : level(128)
{
}
KL_COLOR_ADJUSTMENT_RECORD(KLThresholdWidget::Params, ThresholdForm, ThresholdFields)

KLColorEnhancerWidget::Params::Params()
    : amount(100)
    , affected(100)
{
}
KL_COLOR_ADJUSTMENT_RECORD(KLColorEnhancerWidget::Params, ColorEnhancerForm, ColorEnhancerFields)

KLTemperatureWidget::Params::Params()
    : temperature(6500)
    , tint(0)
    , strength(50)
{
}
// The macro is undefined after this line, so another record has to be placed above it. It needs
// four things: a form, a fields lambda, a constructor with the defaults, and a macro line.
KL_COLOR_ADJUSTMENT_RECORD(KLTemperatureWidget::Params, TemperatureForm, TemperatureFields)

#undef KL_COLOR_ADJUSTMENT_RECORD
