/*
 * Passes the parent to QObject, which deletes the reader along with that parent.
 */
#include "VNImageFileReader.h"

VNImageFileReader::VNImageFileReader(QObject* parent) : QObject(parent) {}
