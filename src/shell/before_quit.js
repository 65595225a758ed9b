// Run by the shell just before the application ends: the page stores what still waits. The
// listeners run synchronously inside this evaluation, so its answer means they are done.
window.dispatchEvent(new Event('ulvo-before-quit'));
