// Sends outward links that would open a new browsing context to the system's handlers.
(function () {
  'use strict';
  var outward = ['http:', 'https:', 'mailto:', 'tel:'];
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] instanceof HTMLAnchorElement) {
        anchor = path[i];
        break;
      }
    }
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(anchor.href);
    } catch (error) {
      return;
    }
    if (outward.indexOf(url.protocol) === -1) return;
    event.preventDefault();
    window.__HEARTHKIT__.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
