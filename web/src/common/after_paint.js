// Work that should wait until a change is on screen: a frame is requested, and the work goes in a
// task after it, so that it runs once that frame has been painted rather than just before.
export function afterNextPaint(fn) {
  let timer;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(fn);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
