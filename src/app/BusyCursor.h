#pragma once

// The program-wide hourglass shown around a burst of settings-file work.
class BusyCursor
{
public:
    virtual ~BusyCursor() = default;
    virtual void showBusy() = 0;
    virtual void showArrow() = 0;
};

// Shows the hourglass for the lifetime of the guard, so an early return cannot leave it on.
class BusyScope
{
public:
    explicit BusyScope(BusyCursor& cursor) : m_cursor(cursor) { m_cursor.showBusy(); }
    ~BusyScope() { m_cursor.showArrow(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyCursor& m_cursor;
};
