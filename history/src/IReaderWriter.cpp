/*
 * Gives the reader and writer interfaces their destructors, both defaulted here.
 */
#include "IReader.h"
#include "IWriter.h"

IReader::~IReader() = default;
IWriter::~IWriter() = default;
