#pragma once
// The native layered document format: the signature at the start of a file,
// the block types of the block sequence, the layer kinds, and the record
// codecs.

#include "VNInternalAdjustmentHeader.h"
#include "VNInternalChannelHeader.h"
#include "VNInternalFileHeader.h"
#include "VNInternalLayerHeader.h"
#include "VNInternalMaskHeader.h"
#include "VNInternalPathHeader.h"
#include "VNInternalRasterHeader.h"
#include "VNInternalSamplesHeader.h"
#include "VNInternalSelectionHeader.h"
#include "VNInternalTextHeader.h"

#include <QtCore/QByteArray>

// The u16 code in front of each block.
enum class VNInternalBlockType : quint16
{
    Layer = 0,
    Selection = 1,
    Channel = 2,
    Path = 3,
    Samples = 4
};

// The kind of a layer record: the document's layer type numbering.
enum class VNInternalLayerKind : quint16
{
    Raster = 0,
    Text = 1,
    Adjustment = 2
};

// The first bytes of a file: the UTF-8 bytes of "Varnex", without length or
// terminator.
QByteArray VNInternalSignature();
