#include "KLInstallationTree.h"

// The listing itself comes with the system report; until then the start-up
// runs it and waits for it like any other listing.
void ListInstallationTree(const QString&, bool)
{
}
