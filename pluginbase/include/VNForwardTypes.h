#pragma once
// Types of the image, document and style libraries that the plug-in interfaces
// name in their signatures. pluginbase links Qt only, so it knows them by name:
// the plug-ins and the application that implement or call these interfaces
// include the real headers.

// Pixel types (unions of fixed layout) of the image library.
union KLRGBA32i;
union KLCMYKA;
union KLHSLA;
union KLRGBA64i;
union KLRGBA64f;

// The tiled image over a pixel type with its tile width and height, and the
// image together with the lock that guards it.
template <typename P, int TW, int TH>
class KLImage;
template <typename T>
class KLSharedImage;

// A colour profile (image library).
class VNCMSProfile;

// The abstract document (document library).
class KLDocumentInterface;

// A background job of an adjustment (style library).
class VNAdjustmentJob;
