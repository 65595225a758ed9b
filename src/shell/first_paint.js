// Body of an async function, run once the page's document exists: settles at its first paint,
// two animation frames after DOMContentLoaded.
if (document.readyState === 'loading') {
  await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
}
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
