// Every entry of the File menu (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepFile : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepFile()
        : MenuSweep::Test({ QStringLiteral("&File")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepFile)
#include "tst_menusweepfile.moc"
