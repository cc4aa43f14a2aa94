#pragma once

#include <QDateTime>

// Today's date and the time of day, for the best records; tests fix them.
class DateTimeSource
{
public:
    virtual ~DateTimeSource() = default;
    virtual QDateTime now() const = 0;
};

class SystemDateTime final : public DateTimeSource
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
