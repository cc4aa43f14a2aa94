#pragma once

class HistoryStore;
class QObject;

// Hands the pending journal's runs to the history a batch at a time, each between the events of the
// program's loop, so that a journal of any size never holds the start or a window. Stops when none
// waits, when the history takes no batch (the next run's end or the report tries again), or when
// context goes.
namespace PendingDelivery {

void start(HistoryStore& history, QObject* context);

} // namespace PendingDelivery
