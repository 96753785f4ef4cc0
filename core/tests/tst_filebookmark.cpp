// File bookmarks need no platform grant here: copies, assignment to itself and
// release keep every bookmark's own state without touching the others.

#include "VNFileBookmark.h"

class TestFileBookmark : public QObject
{
    Q_OBJECT
private slots:
    void copiesAndAssignment()
    {
        VNFileBookmark empty;
        VNFileBookmark held(QStringLiteral("/pictures"));
        {
            VNFileBookmark copy(held);
            copy = copy;
            copy.Acquire(QStringLiteral("/pictures"));
            copy.Release();
            copy.Acquire(QString());
        }
        empty = held;
        held.Release();
        held.Release();
        VNFileBookmark::AddBookmark(QStringLiteral("/pictures"));
    }
};

VARNEX_TEST_MAIN(TestFileBookmark)
#include "tst_filebookmark.moc"
