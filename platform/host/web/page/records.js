// Class records: the place where they plug in.  Nothing is recorded yet;
// with no ?results= the page must stay exactly as it is.
//
// What will come here (the record format and when recording is on are in
// the class records' design): ?results=local or ?results=URL, and
// ?station= (else a random id kept in the browser), read from
// khosop.params; the program writes each attempt as a file of its own into
// its /store folder, which storage.js keeps in IndexedDB; for a URL, each
// new record is also put to the WebDAV collection (one PUT a record, with
// If-None-Match: *).  Its state goes on khosopState as `records`.
//
// host.js calls:
//   prepareRun(module)    from a run's preRun, with /store mounted: the
//                         program's environment (where records go, the station)
//   storeWritten(module)  after the program has finished a write or a move
//                         into /store (storage.js is already keeping it)
(function () {
  khosop.records = {
    prepareRun(module) {},
    storeWritten(module) {},
  };
})();
