// The program's own speech against a real speech-dispatcher, started by the test with its own
// configuration: an output module that writes what it is given to a file (after a moment's
// "speaking", in which a newer text can cancel it) and sound to ALSA's null device.
#include "app/SpeechDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One speech-dispatcher of the test's own, on a socket in a temporary folder; SPEECHD_ADDRESS names
// it for the program.
class SpeechServer
{
public:
    // voiceLanguage: the language of the one voice its output module offers.
    explicit SpeechServer(const QString& voiceLanguage = QStringLiteral("ja"))
    {
        if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty()) {
            m_problem =
                QStringLiteral("speech-dispatcher is not installed (Debian package speech-dispatcher; "
                               "scripts/setup test installs it)");
            return;
        }
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("conf/modules"));
        QDir(root).mkpath(QStringLiteral("log"));
        write(QStringLiteral("asound.conf"), "pcm.default { type null }\nctl.default { type hw card 0 }\n");
        write(QStringLiteral("conf/speechd.conf"),
              "LogLevel 3\n"
              "LogDir \"" +
                  root.toUtf8() +
                  "/log\"\n"
                  "AudioOutputMethod \"alsa\"\n"
                  "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
                  "DefaultModule recorder\n");
        write(QStringLiteral("conf/modules/recorder.conf"),
              "GenericExecuteSynth \"sleep 0.3; echo \\'$DATA\\' >> " + spokenPath().toUtf8() + "\"\n" +
                  "AddVoice \"" + voiceLanguage.toUtf8() + "\" \"MALE1\" \"recorder\"\n" +
                  "GenericLanguage \"" + voiceLanguage.toUtf8() + "\" \"" + voiceLanguage.toUtf8() +
                  "\" \"utf-8\"\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), root + QStringLiteral("/asound.conf"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("speech-dispatcher"),
                       {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"),
                        QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                        QStringLiteral("--socket-path"), socketPath(), QStringLiteral("--config-dir"),
                        root + QStringLiteral("/conf"), QStringLiteral("--log-dir"),
                        root + QStringLiteral("/log"), QStringLiteral("--pid-file"),
                        root + QStringLiteral("/pid")});
        if (!QTest::qWaitFor(
                [&] { return QFile::exists(socketPath()) || m_server.state() == QProcess::NotRunning; },
                5000) ||
            !QFile::exists(socketPath())) {
            m_problem = QStringLiteral("speech-dispatcher did not start: ") +
                        QString::fromLocal8Bit(m_server.readAll()) + readLog();
            return;
        }
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + socketPath().toLocal8Bit());
    }
    ~SpeechServer()
    {
        qunsetenv("SPEECHD_ADDRESS");
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(3000);
    }

    const QString& problem() const { return m_problem; }
    QString socketPath() const { return m_dir.path() + QStringLiteral("/speechd.sock"); }
    QString spokenPath() const { return m_dir.path() + QStringLiteral("/spoken.txt"); }

    QStringList spoken() const
    {
        QFile file(spokenPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString readLog() const
    {
        QFile file(m_dir.path() + QStringLiteral("/log/speech-dispatcher.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000))
                                              : QString();
    }

private:
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_dir.path() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kbsd-XXXXXX")};
    QProcess m_server;
    QString m_problem;
};

} // namespace

class tst_SpeechDispatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysAreSpokenInOrder();
    void aNewKeyDropsStaleSpeech();
    void checkSaysWhatIsMissing();
};

void tst_SpeechDispatcher::keysAreSpokenInOrder()
{
    SpeechServer server;
    QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
    SpeechDispatcher speech;
    QCOMPARE(speech.check(), QString());
    // A learner at a steady pace: each key spoken before the next one comes.
    const QStringList keys{QStringLiteral("次は J、右手の人差し指"), QStringLiteral("次は F、左手の人差し指"),
                           QStringLiteral("ミス、押したのは K。次は F、左手の人差し指"),
                           QStringLiteral(".で始まる文")};
    for (qsizetype key = 0; key < keys.size(); ++key) {
        speech.say(keys[key]);
        QTRY_COMPARE_WITH_TIMEOUT(server.spoken().size(), key + 1, 5000);
    }
    QCOMPARE(server.spoken(), keys);
}

void tst_SpeechDispatcher::aNewKeyDropsStaleSpeech()
{
    SpeechServer server;
    QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
    SpeechDispatcher speech;
    // A fast run of keys: each cancels the one still being said, so only the newest is heard.
    for (int key = 1; key <= 6; ++key)
        speech.say(QStringLiteral("キー %1").arg(key));
    QTRY_VERIFY_WITH_TIMEOUT(!server.spoken().isEmpty(), 5000);
    QTest::qWait(800); // anything stale would have been written by now
    QCOMPARE(server.spoken().join(u','), QStringLiteral("キー 6"));
    // And after it, a key at a steady pace is heard again.
    speech.say(QStringLiteral("キー 7"));
    QTRY_COMPARE_WITH_TIMEOUT(server.spoken(),
                              (QStringList{QStringLiteral("キー 6"), QStringLiteral("キー 7")}), 5000);
    // Keys a tenth of a second apart, each coming while the one before is being said.
    for (int key = 8; key <= 12; ++key) {
        speech.say(QStringLiteral("キー %1").arg(key));
        QTest::qWait(100);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.spoken().size(), 3, 5000);
    QTest::qWait(800);
    QCOMPARE(server.spoken().join(u','), QStringLiteral("キー 6,キー 7,キー 12"));
}

void tst_SpeechDispatcher::checkSaysWhatIsMissing()
{
    {
        SpeechServer english(QStringLiteral("en"));
        QVERIFY2(english.problem().isEmpty(), qPrintable(english.problem()));
        SpeechDispatcher speech;
        QVERIFY2(speech.check().contains(QStringLiteral("日本語の声がありません")),
                 qPrintable(speech.check()));
    }
    // No service on the named socket: it is not started elsewhere, and the note says so.
    QTemporaryDir empty;
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + empty.filePath(QStringLiteral("none.sock")).toLocal8Bit());
    SpeechDispatcher speech;
    const QString note = speech.check();
    qunsetenv("SPEECHD_ADDRESS");
    QVERIFY2(note.contains(QStringLiteral("speech-dispatcher に接続できません")), qPrintable(note));
    QVERIFY(note.contains(QStringLiteral("apt install speech-dispatcher")));
    // Saying something there loses nothing but the text.
    speech.say(QStringLiteral("次は J"));
}

QTEST_MAIN(tst_SpeechDispatcher)
#include "tst_SpeechDispatcher.moc"
