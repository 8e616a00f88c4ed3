// The browser build's additions to emscripten's JavaScript library.
//
// A read of standard input waits for the page's terminal view: when fd 0
// carries a waitForInput hook (web/shell/dalvent.js sets it) and nothing has
// been typed yet, the read sleeps (Asyncify) until a key arrives. Without
// the hook a read answers at once, as emscripten's own does.
mergeInto(LibraryManager.library, {
  fd_read__sig: 'iiiii',
  fd_read__deps: ['$SYSCALLS', '$FS'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    function readNow() {
      try {
        var s = SYSCALLS.getStreamFromFD(fd);
        var num = SYSCALLS.doReadv(s, iov, iovcnt);
        HEAP32[pnum >> 2] = num;
        return 0;
      } catch (e) {
        if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    }
    var stream = FS.getStream(fd);
    if (stream && stream.waitForInput && !stream.inputReady()) {
      return Asyncify.handleSleep(function(wakeUp) {
        stream.waitForInput(function() { wakeUp(readNow()); });
      });
    }
    return readNow();
  },
});
