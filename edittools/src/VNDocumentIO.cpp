#include "VNDocumentIO.h"

VNDocumentIO::VNDocumentIO()
    : VNGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000003}"), QStringLiteral("Document I/O"), 1)
{
}
