// Writes the colour profiles the installation ships into one folder: RGB
// working spaces from their published primaries, white points and tone
// curves, a grey profile and a generic CMYK press profile.
//
// The RGB file names sort (case-sensitively, as the profile manager sorts
// them) so that the ninth, index 8 - the default working profile - is sRGB.

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// The leading members of params are used as far as the type needs them; type 1 reads just the
// exponent. For type 4 the order is exponent, scale, offset, linear slope, break point. With
// SRGBCurve, 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214, while 0.04 lies below the break
// and gives 0.04 / 12.92, about 0.0031.
struct ToneCurve
{
    int type;          // Little CMS parametric curve type
    double params[5];  // its parameters
};

// A plain power law.
ToneCurve Gamma(double gamma)
{
    return {1, {gamma, 0, 0, 0, 0}};
}

// IEC 61966-2-1: linear below 0.04045, else ((x + 0.055) / 1.055)^2.4.
const ToneCurve SRGBCurve{4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}};
// ITU-R BT.2020 (as BT.709): linear below 0.081, else ((x + 0.099) / 1.099)^(1/0.45).
const ToneCurve Rec2020Curve{4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081}};
// ROMM RGB: linear (slope 1/16) below 16/512, else x^1.8.
const ToneCurve RommCurve{3, {1.8, 1, 0, 1 / 16.0, 16 / 512.0}};

// White points are xyY chromaticities with Y set to 1. The grey and CMYK profiles take their D50
// from Little CMS instead of this constant.
const cmsCIExyY D50{0.3457, 0.3585, 1};
const cmsCIExyY D65{0.3127, 0.3290, 1};
const cmsCIExyY IlluminantE{1 / 3.0, 1 / 3.0, 1};

// The recipe for one RGB profile, which MakeRgb turns into a file. The primaries stand in the
// order red, green, blue.
struct RgbSpace
{
    const char* file;
    const char* description;
    cmsCIExyY white;
    cmsCIExyYTRIPLE primaries;
    ToneCurve curve;
};

// Sorted by file name; sRGB must stay ninth.
const RgbSpace RgbSpaces[] = {
    {"AppleRGB.icc", "Apple RGB", D65, {{0.625, 0.340, 1}, {0.280, 0.595, 1}, {0.155, 0.070, 1}}, Gamma(1.8)},
    {"BruceRGB.icc", "Bruce RGB", D65, {{0.640, 0.330, 1}, {0.280, 0.650, 1}, {0.150, 0.060, 1}}, Gamma(2.2)},
    {"CIERGB.icc", "CIE RGB", IlluminantE,
     {{0.7347, 0.2653, 1}, {0.2738, 0.7174, 1}, {0.1666, 0.0089, 1}}, Gamma(2.2)},
    {"ClayRGB.icc", "ClayRGB (compatible with Adobe RGB (1998))", D65,
     {{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}}, Gamma(563 / 256.0)},
    {"DisplayP3.icc", "Display P3", D65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, SRGBCurve},
    {"ProPhotoRGB.icc", "ProPhoto RGB (ROMM RGB)", D50,
     {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, RommCurve},
    {"Rec2020.icc", "Rec. ITU-R BT.2020", D65, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}, Rec2020Curve},
    {"WideGamutRGB.icc", "Wide Gamut RGB", D50,
     {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}}, Gamma(2.2)},
    {"sRGB.icc", "sRGB IEC61966-2.1", D65, {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, SRGBCurve},
    {"sRGBLinear.icc", "sRGB linear", D65, {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, Gamma(1.0)},
};

const char* const Copyright = "No copyright, use freely";

// Stores the text as a single en-US entry. cmsWriteTag keeps its own copy, so the MLU is freed
// here whether or not the write succeeded.
bool SetText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

// Takes ownership of the profile and closes it on success and failure alike, so callers must not
// touch it afterwards. A null profile is accepted and reported as a failure, which lets the makers
// pass on a failed creation unchecked.
bool Save(cmsHPROFILE profile, const std::string& folder, const char* file, const char* description)
{
    const std::string path = folder + "/" + file;
    // The order matters: the profile ID is a hash of the content, so both texts must be in place
    // before it is computed. The chain stops at the first failure, so nothing is saved after a
    // failed step.
    const bool ok = profile && SetText(profile, cmsSigProfileDescriptionTag, description)
                    && SetText(profile, cmsSigCopyrightTag, Copyright) && cmsMD5computeID(profile)
                    && cmsSaveProfileToFile(profile, path.c_str());
    if (profile)
        cmsCloseProfile(profile);
    if (!ok)
        std::fprintf(stderr, "Cannot write the colour profile %s\n", path.c_str());
    return ok;
}

bool MakeRgb(const RgbSpace& space, const std::string& folder)
{
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, space.curve.type, space.curve.params);
    // One curve serves the three channels, hence the single free below. The profile holds its own
    // data by then.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = curve ? cmsCreateRGBProfile(&space.white, &space.primaries, curves) : nullptr;
    cmsFreeToneCurve(curve);
    return Save(profile, folder, space.file, space.description);
}

bool MakeGrey(const std::string& folder)
{
    const ToneCurve gamma = Gamma(2.2);
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, gamma.type, gamma.params);
    cmsHPROFILE profile = curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr;
    cmsFreeToneCurve(curve);
    return Save(profile, folder, "GreyGamma22.icc", "Grey, gamma 2.2");
}

// The press model of the CMYK profile: inks as the sRGB subtractive
// complements, black added by grey component replacement. Its tables go
// through sRGB on their way to and from Lab.
struct PressModel
{
    cmsHTRANSFORM rgbToLab;
    cmsHTRANSFORM labToRgb;
};

// Total ink stays below 300 %.
constexpr double MaxBlackShare = 0.9;

// Called by Little CMS for each grid node, with the inks as 16-bit values in the order C, M, Y, K.
// Each ink removes its complement and black scales what remains: 50 % cyan with 20 % black gives
// red (1 - 0.5) * (1 - 0.2) = 0.4. No ink at all gives RGB 1, 1, 1, the paper white. Returning 0
// would abort the sampling.
int SampleCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* model = static_cast<const PressModel*>(cargo);
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1 - in[i] / 65535.0) * (1 - k);
    cmsCIELab lab;
    cmsDoTransform(model->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

int SampleLabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* model = static_cast<const PressModel*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(model->labToRgb, &lab, rgb, 1);
    double cmy[3];
    // The Lab grid reaches colours outside sRGB, whose components can leave 0 to 1. Unclamped,
    // they would give ink amounts that do not fit the 16-bit output.
    for (int i = 0; i < 3; ++i)
        cmy[i] = 1 - std::clamp(rgb[i], 0.0, 1.0);
    // Black is a share of the smallest ink, so k never exceeds any of the three and the
    // differences below cannot turn negative.
    const double k = MaxBlackShare * std::min({cmy[0], cmy[1], cmy[2]});
    for (int i = 0; i < 3; ++i)
        out[i] = cmsUInt16Number(std::lround(65535 * (k < 1 ? (cmy[i] - k) / (1 - k) : 0)));
    out[3] = cmsUInt16Number(std::lround(65535 * k));
    return 1;
}

// Returns a stage the caller owns, or null on failure. The model is used during the sampling
// alone; the stage keeps just the resulting numbers.
cmsStage* SampledTable(int points, int inputs, int outputs, cmsSAMPLER16 sampler, PressModel* model)
{
    cmsStage* stage = cmsStageAllocCLut16bit(nullptr, points, inputs, outputs, nullptr);
    if (stage && !cmsStageSampleCLut16bit(stage, sampler, model, 0))
    {
        cmsStageFree(stage);
        return nullptr;
    }
    return stage;
}

// Takes ownership of the stage and accepts null, so a failed SampledTable simply yields false.
bool WriteTable(cmsHPROFILE profile, cmsTagSignature tag, cmsStage* stage, int inputs, int outputs)
{
    // The table between identity curves: the form the ICC lookup table types hold.
    cmsPipeline* pipeline = stage ? cmsPipelineAlloc(nullptr, inputs, outputs) : nullptr;
    bool ok = pipeline && cmsPipelineInsertStage(pipeline, cmsAT_END, stage);
    // Until the insertion succeeds the stage belongs to this function; afterwards the pipeline
    // frees it. Testing before the later steps avoids freeing it twice.
    if (!ok && stage)
        cmsStageFree(stage);
    ok = ok && cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, inputs, nullptr))
         && cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, outputs, nullptr))
         && cmsWriteTag(profile, tag, pipeline);
    if (pipeline)
        cmsPipelineFree(pipeline);
    return ok;
}

bool MakeCmyk(const std::string& folder)
{
    // Relies on sRGB staying at index 8; another entry there would silently change the press
    // colours.
    const RgbSpace& srgb = RgbSpaces[8];
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, srgb.curve.type, srgb.curve.params);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE rgb = cmsCreateRGBProfile(&srgb.white, &srgb.primaries, curves);
    cmsFreeToneCurve(curve);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    PressModel model{
        cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE),
        cmsCreateTransform(lab, TYPE_Lab_DBL, rgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)};
    // The transforms no longer need the profiles once created.
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    bool ok = profile && model.rgbToLab && model.labToRgb;
    if (ok)
    {
        // The version comes before the tags because Little CMS picks the tag's storage type by it.
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
        // Ink to Lab uses 11 steps per ink, 11^4 = 14641 nodes; Lab to ink uses 33 per axis, 33^3
        // = 35937.
        ok = cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ())
             && WriteTable(profile, cmsSigAToB0Tag, SampledTable(11, 4, 3, SampleCmykToLab, &model), 4, 3)
             && WriteTable(profile, cmsSigBToA0Tag, SampledTable(33, 3, 4, SampleLabToCmyk, &model), 3, 4);
    }
    if (model.rgbToLab)
        cmsDeleteTransform(model.rgbToLab);
    if (model.labToRgb)
        cmsDeleteTransform(model.labToRgb);
    // The profile has not reached Save yet, so it must be closed here.
    if (!ok)
    {
        if (profile)
            cmsCloseProfile(profile);
        std::fprintf(stderr, "Cannot build the CMYK profile\n");
        return false;
    }
    return Save(profile, folder, "GenericCMYK.icc", "Generic CMYK (uncoated)");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char* text) { std::fprintf(stderr, "lcms: %s\n", text); });
    const std::string folder = argv[1];
    bool ok = true;
    // The maker is called before ok is tested, so one failure does not keep the remaining profiles
    // from being written.
    for (const RgbSpace& space : RgbSpaces)
        ok = MakeRgb(space, folder) && ok;
    ok = MakeGrey(folder) && ok;
    ok = MakeCmyk(folder) && ok;
    return ok ? 0 : 1;
}
