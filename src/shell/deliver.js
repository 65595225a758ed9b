// One batch of native events for the page's event hub; the shell puts the JSON array
// [[name, payload], ...] in place of the marker.
window.__ULVO_SHELL__.deliver(/*BATCH*/);
