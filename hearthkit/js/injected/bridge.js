// The page's side of the command channel: window.__HEARTHKIT__.invoke / listen.
(function () {
  'use strict';
  if (window.__HEARTHKIT__) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.hearthkit;
  var listeners = new Map();

  function invoke(command, args) {
    if (!channel) return Promise.reject('the command channel is unavailable');
    var message = JSON.stringify({ cmd: String(command), args: args === undefined ? {} : args });
    return channel.postMessage(message).then(
      function (reply) {
        return reply === undefined || reply === null ? null : JSON.parse(reply);
      },
      function (error) {
        // Errors travel as plain texts, never as codes.
        throw error && typeof error.message === 'string' ? error.message : String(error);
      },
    );
  }

  function listen(event, handler) {
    return invoke('plugin:event|listen', { event: event }).then(function () {
      var set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      var entry = { handler: handler };
      set.add(entry);
      return function unlisten() {
        if (!set.delete(entry)) return;
        invoke('plugin:event|unlisten', { event: event }).catch(function () {});
      };
    });
  }

  function dispatch(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.handler({ event: event, payload: payload });
      } catch (error) {
        console.error(error);
      }
    });
  }

  Object.defineProperty(window, '__HEARTHKIT__', {
    value: Object.freeze({ invoke: invoke, listen: listen, __dispatch: dispatch }),
    writable: false,
    configurable: false,
  });
})();
