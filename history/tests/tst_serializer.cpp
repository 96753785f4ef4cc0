// The command data serializer: data held by id, written once to a private
// undo data file by the job and lent back for every use; failures keep the
// data; removal and destruction leave no file, and neither a removal nor a
// loan waits for the entry's write.

#include "HistoryFixture.h"
#include "KeloCommandDataSerializer.h"
#include "TestCommandData.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <thread>

namespace
{
// lstat looks at the entry itself and does not follow a link. The mask keeps the nine permission
// bits, and the -1 of a failed call cannot equal an expected mode.
int SerializerMode(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Whether this process still holds a descriptor of the removed file at path,
// which keeps its blocks from the file system.
bool SerializerHoldsRemoved(const QString& path)
{
    // Linux appends this suffix to the link target of a descriptor whose file was unlinked. The
    // comparison is by text, so path must be absolute and spelled as the kernel reports it.
    const QString removed = path + QStringLiteral(" (deleted)");
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // The link of a removed file is dangling, and QDir lists such links under System. Without that
    // filter the entries searched for would be left out.
    for (const QString& entry : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files))
        if (QFile::symLinkTarget(descriptors.filePath(entry)) == removed)
            return true;
    return false;
}
} // namespace

class TestSerializer : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots, so a count of one file holds in a later slot because the serializer
    // before it removed its own files when destroyed.
    QTemporaryDir m_dir;

private slots:
    void storesOnceAndLendsBack()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* data = new TestCommandData(QByteArray(5000, 'p'));
        const int id = serializer.AddData(data);
        QCOMPARE(id, 0);
        QCOMPARE(serializer.AddData(nullptr), -1);

        QCOMPARE(serializer.GetData(id), data);
        // The release queues the write. Once the job has run, the payload has left memory and the
        // next GetData has to read it from the file.
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        QCOMPARE(data->serializeCalls.load(), 1);
        QVERIFY(!data->HasPayload());
        const QStringList files = HistoryFixture::UndoFiles(m_dir.path());
        QCOMPARE(files.size(), 1);
        const QString file = files.first();
        // The prefix has 10 characters, so the whole name must be 42 long.
        QVERIFY(QFileInfo(file).fileName().size() == QStringLiteral("~varnxtmp.").size() + 32);
        QCOMPARE(SerializerMode(file), 0600);
        QCOMPARE(SerializerMode(HistoryFixture::PrivateFolder(m_dir.path())), 0700);
        // The baseline for the comparison after the loans, which together with the call count
        // shows that the file was not written again.
        const QByteArray stored = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(serializer.GetData(id), data);
            QCOMPARE(data->Payload(), QByteArray(5000, 'p'));
            serializer.ReleaseData(id);
            HistoryFixture::WaitForJobs();
            QVERIFY(!data->HasPayload());
        }
        // Three releases lead to one write. Each of the two rounds reads the file back and drops
        // the payload again, so the release count is 1 after the write plus 2, which is 3.
        QCOMPARE(data->serializeCalls.load(), 1);
        QCOMPARE(data->deserializeCalls.load(), 2);
        QCOMPARE(data->releaseCalls.load(), 3);
        QFile again(file);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), stored);
        // Closed before the removal, because SerializerHoldsRemoved looks at the descriptors of
        // the whole process and would find this one too.
        again.close();

        serializer.RemoveData(id);
        // Checked without waiting for a job: the name must be gone when RemoveData returns.
        QVERIFY(!QFile::exists(file));
        // Its blocks go too, once the pool has closed what it held.
        HistoryFixture::WaitForJobs();
        QVERIFY(!SerializerHoldsRemoved(file));
        QCOMPARE(serializer.GetData(id), nullptr);
        serializer.RemoveData(id);
        // An id that is not held: queued, then dropped by the job.
        serializer.ReleaseData(42);
        HistoryFixture::WaitForJobs();
    }

    void emptyDataGetsAnEmptyFile()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        const int id = serializer.AddData(new EmptyCommandData);
        serializer.GetData(id);
        serializer.ReleaseData(id);
        // This release has no loan to match it. It must do no harm and make no second file.
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        const QStringList files = HistoryFixture::UndoFiles(m_dir.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).size(), 0);
        QCOMPARE(serializer.GetData(id)->GetDataType(), 0xFFFFFFFFu);
    }

    void lentDataIsNeverFreed()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* blocker = new TestCommandData("first");
        auto* lent = new TestCommandData("second");
        const int first = serializer.AddData(blocker);
        const int second = serializer.AddData(lent);
        // Set before the release, since the job may start at once. The held write keeps the job
        // busy, which leaves the second entry waiting in the queue.
        blocker->holdWrite = true;
        serializer.ReleaseData(first);
        serializer.ReleaseData(second);
        serializer.ReleaseData(second);
        blocker->writeStarted.acquire();
        // The job is busy with the first entry: borrowing the second takes it
        // out of the queue, so the job must leave its payload alone.
        QCOMPARE(serializer.GetData(second), lent);
        blocker->letWriteGo.release();
        HistoryFixture::WaitForJobs();
        QVERIFY(!blocker->HasPayload());
        QVERIFY(lent->HasPayload());
        QCOMPARE(lent->serializeCalls.load(), 0);
        // The loan cancelled both earlier releases, so this one has to queue the entry again; the
        // count of 1 below is its write.
        serializer.ReleaseData(second);
        HistoryFixture::WaitForJobs();
        QVERIFY(!lent->HasPayload());
        QCOMPARE(lent->serializeCalls.load(), 1);
    }

    void removedWhileTheJobWaitsLeavesNothing()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* blocker = new TestCommandData("first");
        const int first = serializer.AddData(blocker);
        const int second = serializer.AddData(new TestCommandData("second"));
        blocker->holdWrite = true;
        serializer.ReleaseData(first);
        serializer.ReleaseData(second);
        blocker->writeStarted.acquire();
        // Removed while its request is still queued. When the job gets that far it must find
        // nothing to write, so the first entry's file is the one left.
        serializer.RemoveData(second);
        blocker->letWriteGo.release();
        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        serializer.RemoveData(first);
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }

    void removedWhileItsWriteRunsDoesNotWait()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* data = new TestCommandData(QByteArray(5000, 'r'));
        data->holdWrite = true;
        const int id = serializer.AddData(data);
        serializer.ReleaseData(id);
        data->writeStarted.acquire();
        // The file is already in the folder while its write runs, so giving up the write means
        // cleaning up as well.
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        // The write is held until the removal has returned; a removal that
        // waited for the write would see it let go only when the helper
        // gives up.
        QSemaphore removed;
        bool gaveUp = false;
        std::thread helper([&] {
            // After 20 seconds the helper lets the write go anyway, so a removal that waits ends
            // in a failed check and not in a hang. A plain bool is enough for gaveUp because it is
            // read after the join.
            gaveUp = !removed.tryAcquire(1, 20000);
            // This can run after RemoveData has returned, so the object has to outlive its removal
            // until the write has ended.
            data->letWriteGo.release();
        });
        serializer.RemoveData(id);
        removed.release();
        helper.join();
        QVERIFY(!gaveUp);
        QCOMPARE(serializer.GetData(id), nullptr);
        HistoryFixture::WaitForJobs();
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }

    // A step that wants the data while the job writes it (seconds for a
    // large change) does not wait for the write: the write is given up, its
    // file removed, and the data written again once given back.
    void lentWhileItsWriteRunsDoesNotWait()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* data = new TestCommandData(QByteArray(5000, 'w'));
        data->writeUntilRefused = true;
        const int id = serializer.AddData(data);
        serializer.ReleaseData(id);
        data->writeStarted.acquire();
        // With the flag set the write goes on until it is refused, so a loan that waited for a
        // normal end would not return. The flag is cleared after the loan to let the next write
        // finish.
        QCOMPARE(serializer.GetData(id), data);
        data->writeUntilRefused = false;
        QCOMPARE(data->Payload(), QByteArray(5000, 'w'));
        QCOMPARE(data->releaseCalls.load(), 0);
        // No wait comes before this check: the half-written file must be gone by the time GetData
        // returns.
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        QVERIFY(!data->HasPayload());
        // The write that was given up counts as well as the complete one.
        QCOMPARE(data->serializeCalls.load(), 2);
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        QCOMPARE(serializer.GetData(id), data);
        QCOMPARE(data->Payload(), QByteArray(5000, 'w'));
    }

    void failedWriteKeepsTheData_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("folder cannot be made") << true;
        QTest::newRow("write fails") << false;
    }

    void failedWriteKeepsTheData()
    {
        QFETCH(bool, folderIsAFile);
        QTemporaryDir dir;
        QString base = dir.path();
        if (folderIsAFile)
        {
            base = dir.filePath(QStringLiteral("plain-file"));
            QFile file(base);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        KeloCommandDataSerializer serializer(nullptr);
        // A path that is a plain file is accepted here. The failure comes up later, when the job
        // needs a folder beneath it.
        QVERIFY(serializer.SetTemporaryFolder(QDir(base)));
        auto* data = new TestCommandData("payload");
        data->failWrite = !folderIsAFile;
        const int id = serializer.AddData(data);
        serializer.GetData(id);
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        // After a failed write the payload in memory is the one copy, so it must not be released.
        // The next loan hands it out without a read, hence no deserialize call.
        QVERIFY(data->HasPayload());
        QCOMPARE(data->releaseCalls.load(), 0);
        QVERIFY(HistoryFixture::UndoFiles(base).isEmpty());
        QCOMPARE(serializer.GetData(id), data);
        QCOMPARE(data->Payload(), QByteArray("payload"));
        QCOMPARE(data->deserializeCalls.load(), 0);

        // Once writing works again the data goes to its file as usual.
        data->failWrite = false;
        if (folderIsAFile)
        {
            // The serializer is not told of the change. A real folder at the same path is enough
            // for the next write to succeed.
            QFile::remove(base);
            QVERIFY(QDir().mkpath(base));
        }
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        QVERIFY(!data->HasPayload());
        QCOMPARE(HistoryFixture::UndoFiles(base).size(), 1);
        serializer.GetData(id);
        QCOMPARE(data->Payload(), QByteArray("payload"));
    }

    void failedReadBackHandsOutNoPayload()
    {
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        auto* data = new TestCommandData(QByteArray(100, 'q'));
        const int id = serializer.AddData(data);
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        const QStringList files = HistoryFixture::UndoFiles(m_dir.path());
        QCOMPARE(files.size(), 1);
        QFile file(files.first());
        // Half of the 100 payload bytes are cut off, so reading the file back cannot complete.
        QVERIFY(file.resize(50));

        QCOMPARE(serializer.GetData(id), data);
        QCOMPARE(data->deserializeCalls.load(), 1);
        // GetData still returns the object, so a pointer that is not null does not prove that
        // there is a payload; a caller has to check for it.
        QVERIFY(!data->HasPayload());
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        // The release after the failed read must not write again, since the object has no payload
        // left to store.
        QCOMPARE(data->serializeCalls.load(), 1);
        serializer.RemoveData(id);
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }

    void folderIsTakenOnlyWithoutEntries()
    {
        QTemporaryDir other;
        KeloCommandDataSerializer serializer(nullptr);
        QVERIFY(serializer.SetTemporaryFolder(QDir(m_dir.path())));
        const int id = serializer.AddData(new TestCommandData("x"));
        // Holding an entry is enough for the refusal, even though nothing is written yet. The
        // entry's file then goes to the first folder, and the new one is accepted after the
        // removal.
        QVERIFY(!serializer.SetTemporaryFolder(QDir(other.path())));
        serializer.ReleaseData(id);
        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        serializer.RemoveData(id);
        QVERIFY(serializer.SetTemporaryFolder(QDir(other.path())));
        serializer.ReleaseData(serializer.AddData(new TestCommandData("y")));
        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(other.path()).size(), 1);
    }

    void defaultFolderIsThePrivateTemporaryFolder()
    {
        // No folder is set here, so the file is looked for under the system's temporary path.
        KeloCommandDataSerializer serializer(nullptr);
        serializer.ReleaseData(serializer.AddData(new TestCommandData("x")));
        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(QDir::tempPath()).size(), 1);
    }

    void destroyedWhileWritingLeavesNoFile()
    {
        // Held by pointer so that the test picks the moment of destruction, right after the write
        // is let go.
        auto serializer = std::make_unique<KeloCommandDataSerializer>(nullptr);
        QVERIFY(serializer->SetTemporaryFolder(QDir(m_dir.path())));
        // 1 << 20 is 1,048,576 bytes, which makes it likelier that the write is still running when
        // the serializer goes.
        auto* data = new TestCommandData(QByteArray(1 << 20, 'z'));
        data->holdWrite = true;
        const int id = serializer->AddData(data);
        serializer->ReleaseData(id);
        data->writeStarted.acquire();
        // Let go before the reset, because a destructor that waits for the running job could not
        // end while the write is held.
        data->letWriteGo.release();
        serializer.reset();
        // The destructor itself must have cleared the folder, so the check comes before the wait.
        // The wait then lets the pool finish before the slot ends.
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
        HistoryFixture::WaitForJobs();
    }
};

VARNEX_TEST_MAIN(TestSerializer)
#include "tst_serializer.moc"
