// Which view fills the main area, the overlay over the chat view, the sidebar's width, and the two
// boxes over everything (about, confirmation).
import { useCallback, useMemo, useState } from 'react';

export function useViews() {
  const [view, setView] = useState('chat');
  const [overlay, setOverlay] = useState('none');
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  // The action the confirmation box runs on OK; null while the box is closed.
  const [confirmAction, setConfirmAction] = useState(null);

  const toggleSidebar = useCallback(() => setSidebarCollapsed((c) => !c), []);
  const openAbout = useCallback(() => setAboutOpen(true), []);
  const closeAbout = useCallback(() => setAboutOpen(false), []);
  const closeOverlay = useCallback(() => setOverlay('none'), []);
  const askConfirmation = useCallback((action) => setConfirmAction(() => action), []);
  const confirm = useCallback(() => {
    setConfirmAction(null);
    confirmAction?.();
  }, [confirmAction]);
  const cancelConfirmation = useCallback(() => setConfirmAction(null), []);

  return useMemo(
    () => ({
      view,
      setView,
      overlay,
      setOverlay,
      closeOverlay,
      sidebarCollapsed,
      toggleSidebar,
      aboutOpen,
      openAbout,
      closeAbout,
      confirmOpen: confirmAction !== null,
      askConfirmation,
      confirm,
      cancelConfirmation,
    }),
    [
      view,
      overlay,
      closeOverlay,
      sidebarCollapsed,
      toggleSidebar,
      aboutOpen,
      openAbout,
      closeAbout,
      confirmAction,
      askConfirmation,
      confirm,
      cancelConfirmation,
    ],
  );
}
