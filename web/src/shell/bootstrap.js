// Start-up script the desktop shell injects before the page loads: the event hub that native code feeds,
// and the page's way to post to native code. Plain ES5 on purpose: it runs before any bundle and must not
// depend on module loading.
(function () {
  'use strict';
  if (window.__ULVO_SHELL__) {
    return;
  }

  var listeners = []; // [{id, name, fn}], kept in registration order
  var nextId = 1;

  function indexOfId(id) {
    for (var i = 0; i < listeners.length; i += 1) {
      if (listeners[i].id === id) {
        return i;
      }
    }
    return -1;
  }

  function listen(name, fn) {
    if (typeof name !== 'string' || typeof fn !== 'function') {
      throw new TypeError('listen(name, fn) needs an event name and a function');
    }
    var id = nextId;
    nextId += 1;
    listeners.push({ id: id, name: name, fn: fn });
    return id;
  }

  function unlisten(id) {
    var at = indexOfId(id);
    if (at >= 0) {
      listeners.splice(at, 1);
    }
  }

  // batch: [[name, payload], ...], delivered strictly in order. Each pair sees the listeners present
  // when its turn comes; a listener removed by an earlier callback of the same pair is skipped.
  function deliver(batch) {
    if (!batch || typeof batch.length !== 'number') {
      return;
    }
    for (var i = 0; i < batch.length; i += 1) {
      var pair = batch[i];
      if (!pair || typeof pair[0] !== 'string') {
        continue;
      }
      var name = pair[0];
      var payload = pair.length > 1 ? pair[1] : null;
      var targets = [];
      for (var j = 0; j < listeners.length; j += 1) {
        if (listeners[j].name === name) {
          targets.push(listeners[j]);
        }
      }
      for (var k = 0; k < targets.length; k += 1) {
        if (indexOfId(targets[k].id) < 0) {
          continue;
        }
        try {
          targets[k].fn({ event: name, payload: payload });
        } catch (err) {
          // One failing listener must not starve the others or the rest of the batch.
          if (window.console && window.console.error) {
            window.console.error('[SHELL] listener of "' + name + '" failed:', err);
          }
        }
      }
    }
  }

  // Every frame of the view sees the "ulvo" message handler; only the application's own page runs this
  // script, and the native side answers only posts that carry its key. The shell writes the key in place
  // of the marker when it injects the script; it lives in this closure only.
  var pageKey = '__ULVO_PAGE_KEY__';

  // Resolves with the native reply text (see transport.js).
  function post(requestText) {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers.ulvo) {
      return Promise.reject('the ulvo message handler is missing');
    }
    return handlers.ulvo.postMessage({ key: pageKey, request: requestText });
  }

  window.__ULVO_SHELL__ = { listen: listen, unlisten: unlisten, deliver: deliver, post: post };
})();
