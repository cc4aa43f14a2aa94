/*
 * Each zero timer delivers one slice and sets another only on More; history is held by reference
 * and must outlive context.
 */
#include "history/PendingDelivery.h"

#include "history/HistoryStore.h"

#include <QObject>
#include <QTimer>

namespace PendingDelivery {

void start(HistoryStore& history, QObject* context)
{
    QTimer::singleShot(0, context, [&history, context] {
        if (history.deliverSlice() == HistoryStore::Delivery::More)
            start(history, context);
    });
}

} // namespace PendingDelivery
