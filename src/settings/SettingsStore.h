#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class IniDocument;

enum class WriteResult
{
    Written,
    Failed
};

struct SettingWrite
{
    QString section;
    QString key;
    QString value;
};

// A settings file larger than this is not read (every read gives its default) and not written
// (every write fails and leaves it alone). Ten thousand registered users take about 11 MB.
inline constexpr qsizetype kSettingsFileLimit = 64 * 1024 * 1024;

// A read gives at most this many characters of a value.
inline constexpr qsizetype kSettingValueLimit = 254;

// The number in a user's total: blanks before it are skipped, then an optional sign and the
// decimal digits up to the first other character ("12abc" is 12, "abc" and "" are 0). A number
// beyond 32 bits is clamped to the nearest 32-bit value. Only a missing key gives -1, through the
// default "-1" that ReadUserNumber passes.
int32_t userNumber(const QString& text);

// One parsed copy of the settings file, for reads that belong together (a run's record lines,
// the score table): one pass over the file serves them all. Answers exactly as ReadSetting would.
class SettingsSnapshot
{
public:
    SettingsSnapshot();
    explicit SettingsSnapshot(QByteArray fileBytes);
    ~SettingsSnapshot();
    SettingsSnapshot(SettingsSnapshot&&) noexcept;
    SettingsSnapshot& operator=(SettingsSnapshot&&) noexcept;

    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value as a number, -1 when the key is missing (the registration check relies on it).
    int32_t ReadUserNumber(const QString& user, const QString& key) const;

private:
    std::unique_ptr<IniDocument> m_document;
};

// The settings file kibarin.ini (code page 932, CR LF). Every read asks the file; every write is
// all or nothing: the file on disk is either the old one or the new one, never a mix.
//
// A section or key name that code page 932 cannot hold is never found on reading and fails on
// writing. So does any text that would change the file's structure when written: a line end in a
// name or value, "]" in a section name, "=" in a key, a key beginning with "[" or ";".
class SettingsStore
{
public:
    explicit SettingsStore(QString path = {});

    void setPath(const QString& path) { m_path = path; }
    const QString& path() const { return m_path; }

    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const;
    int32_t ReadUserNumber(const QString& user, const QString& key) const;
    SettingsSnapshot snapshot() const;

    // Callers do not look at the result (a failed write goes unnoticed by the user); tests do.
    WriteResult WriteSetting(const QString& section, const QString& key, const QString& value);
    // Several writes applied in order as one all-or-nothing replacement of the file; the
    // resulting file is the same as after the single writes one by one. Writes that leave every
    // byte as it was do not touch the file.
    WriteResult WriteSettings(const QList<SettingWrite>& writes);

    // The system section of a new file; only called when no file exists.
    WriteResult SeedSettingsFile();

private:
    QString m_path;
};
