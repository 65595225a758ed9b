// Views the first screen does not show come in chunks of their own, loaded when first shown (or
// asked for earlier with preload). A view whose chunk has arrived renders at once, without an
// empty frame while a promise settles.
import { lazy } from 'react';

export function lazyView(load) {
  let loaded = null;
  let loading = null;
  const preload = () => {
    loading ??= load().then(
      (module) => {
        loaded = module;
        return module;
      },
      (err) => {
        loading = null;
        throw err;
      },
    );
    return loading;
  };
  // React takes a thenable: one that is already settled hands over the module synchronously.
  const View = lazy(() => (loaded ? { then: (resolve) => resolve(loaded) } : preload()));
  View.preload = preload;
  return View;
}
