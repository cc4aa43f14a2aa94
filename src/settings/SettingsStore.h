#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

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
    struct Index;
    QByteArray m_bytes;
    Index* m_index = nullptr;
};

// The settings file kibarin.ini (code page 932, CR LF). Every read asks the file; every write is
// all or nothing: the file on disk is either the old one or the new one, never a mix.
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
    // resulting file is the same as after the single writes one by one.
    WriteResult WriteSettings(const QList<SettingWrite>& writes);

    // The system section of a new file; only called when no file exists.
    WriteResult SeedSettingsFile();

private:
    QString m_path;
};
