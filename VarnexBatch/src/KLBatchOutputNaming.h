#pragma once
// Output file names from the three naming parts of the output settings, and
// the rule that keeps every output inside the output folder.

#include <QtCore/QDateTime>
#include <QtCore/QString>

class KLBatchOutputSettings;

namespace KLBatchOutputNaming
{
// The output file's full path: folder, separator, then prefix part, prefix
// separator, middle part, suffix separator, suffix part, "." and the suffix.
// fileIndex is the file's position in the run's whole input list; now gives
// the date and time parts. Without settings: folder and the input's name.
QString BuildOutputFileName(const KLBatchOutputSettings* settings, const QString& inputPath,
                            const QString& outputFolder, const QString& suffix, int fileIndex,
                            const QDateTime& now);
// True when path, cleaned of "." and "..", lies inside folder (cleaned too);
// the folder itself counts as inside only with allowSelf.
bool IsInsideFolder(const QString& folder, const QString& path, bool allowSelf);
} // namespace KLBatchOutputNaming
