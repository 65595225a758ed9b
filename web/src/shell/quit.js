// The shell's last word before the application ends: it dispatches this event on the window and
// waits, for a bounded time, until the listeners have run (the script is src/shell/before_quit.js).
// The process then ends at once, without `pagehide`: whatever the page still holds is stored here.
export const QUIT_EVENT = 'ulvo-before-quit';
