// The browser build's additions to emscripten's JavaScript library.
//
// A poll with a timeout waits (Asyncify) until a descriptor is ready or the
// time is up, yielding to the page meanwhile; emscripten's own answers at
// once, which turns every timed wait on a terminal into a busy loop.
//
// A read of standard input waits for the page's terminal view: when fd 0
// carries a waitForInput hook (web/shell/dalvent.js sets it) and nothing has
// been typed yet, the read sleeps (Asyncify) until a key arrives. Without
// the hook a read answers at once, as emscripten's own does.
//
// Both are called a second time when the program resumes (Asyncify rewinds
// into the call that slept): that call must go to handleSleep again, which
// hands back the answer the wake-up gave, and never look again.
//
// Every wake-up goes through dalventWake: a program that ends after it
// woke (exit() unwinds by throwing ExitStatus) then ends as it does after
// a sleep, quietly, instead of throwing ExitStatus out of a page callback as
// an uncaught error. The waits written with EM_ASYNC_JS (the drive's syncs,
// the files lock, the display's wait for the page's next event) wake the
// same way.
mergeInto(LibraryManager.library, {
  $dalventWake__deps: ['$Asyncify', '$callUserCallback'],
  $dalventWake__postset: [
    'Asyncify.handleAsync = function(startAsync) {',
    '  return Asyncify.handleSleep(function(wakeUp) {',
    '    startAsync().then(function(value) { dalventWake(wakeUp, value); });',
    '  });',
    '};'].join('\n'),
  $dalventWake: function(wakeUp, value) {
    callUserCallback(function() { wakeUp(value); });
  },

  fd_read__sig: 'iiiii',
  fd_read__deps: ['$SYSCALLS', '$FS', '$Asyncify', '$dalventWake'],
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
    var resuming = Asyncify.state !== Asyncify.State.Normal;
    if (resuming || (stream && stream.waitForInput && !stream.inputReady())) {
      return Asyncify.handleSleep(function(wakeUp) {
        stream.waitForInput(function() { dalventWake(wakeUp, readNow()); });
      });
    }
    return readNow();
  },

  __syscall_poll__deps: ['$FS', '$Asyncify', '$dalventWake'],
  __syscall_poll: function(fds, nfds, timeout) {
    function check() {
      var ready = 0;
      for (var i = 0; i < nfds; i++) {
        var pollfd = fds + 8 * i; // int fd; short events; short revents
        var fd = HEAP32[pollfd >> 2];
        var events = HEAP16[(pollfd + 4) >> 1];
        var mask = 0x20; // POLLNVAL
        var stream = FS.getStream(fd);
        if (stream) {
          mask = 0x5; // POLLIN | POLLOUT
          if (stream.stream_ops.poll) mask = stream.stream_ops.poll(stream);
        }
        mask &= events | 0x8 | 0x10; // POLLERR and POLLHUP are always reported
        if (mask) ready++;
        HEAP16[(pollfd + 6) >> 1] = mask;
      }
      return ready;
    }
    if (Asyncify.state === Asyncify.State.Normal) {
      var now = check();
      if (now || timeout === 0) return now;
    }
    return Asyncify.handleSleep(function(wakeUp) {
      var start = Date.now();
      (function again() {
        var ready = check();
        if (ready || (timeout > 0 && Date.now() - start >= timeout)) {
          dalventWake(wakeUp, ready);
          return;
        }
        setTimeout(again, 2);
      })();
    });
  },
});
