#pragma once
// The queue of a workstation that shares a server: every record and change
// is written first to the local store, with a row in its outbox; the
// Recorder (history/recorder.h) sends the outbox to the server in the order
// it was made and clears what the server took. A record carries its UUID and
// a change its own, so what is sent twice (a send cut off before the local
// store heard back) is stored once.

namespace history {

class Store;

// Sends everything queued in local to server, in order, a batch at a time:
// a change only after the record it changes. Raises platform::Error when
// either store fails; what was sent before stays sent.
void sendQueue(Store &local, Store &server);

} // namespace history
