// The view's alert and confirmation boxes: the page's own, which the desktop window shows as dialogs.
export function alertBox(text) {
  window.alert(text);
}

export function confirmBox(text) {
  return window.confirm(text);
}
