// The account: signed in or not, the backend's user record, and the profile at the sidebar's foot.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { getCurrentUser, logout } from '../backend/client.js';
import { deleteToken, readToken, tokenLastsThisRunOnly } from '../backend/token_store.js';
import { clearCachedUser, readCachedUser, writeCachedUser } from '../backend/user_store.js';
import { afterNextPaint } from '../common/after_paint.js';
import { failureText } from '../common/failure_text.js';
import { takeEarly } from './early_reads.js';

export const PLACEHOLDER_NAME = 'DevUser';
export const PLACEHOLDER_EMAIL = 'dev@ulvo.local';
export const TOKEN_NOT_KEPT =
  '로그인 정보를 키링에 저장하지 못했습니다. 이번 실행 동안은 로그인된 상태가 유지되지만, 다음에 시작할 때 다시 로그인해야 합니다.';

function placeholderUser() {
  return {
    username: PLACEHOLDER_NAME,
    email: PLACEHOLDER_EMAIL,
    created_at: new Date().toISOString(),
  };
}

// The profile as the settings record gives it (saved settings, or load_config at start).
export function profileFromSettings(settings) {
  return {
    name: settings.userName ?? '',
    email: settings.userEmail ?? '',
    avatarUrl: settings.avatarUrl ?? '',
  };
}

// How long the window stays empty at most while the sign-in check waits for the backend: then the
// gate shows, and the check may still sign in. A keyring that asks to be unlocked first is waited
// for whole (its own prompt is in front): the gate never shows behind that prompt.
export const CHECK_GRACE_MS = 1000;

export function useAccount() {
  // Until the check at start has answered, neither the gate nor the application is shown: a
  // returning user's first frame is the application.
  const [checked, setChecked] = useState(false);
  const [signedIn, setSignedIn] = useState(false);
  const [user, setUser] = useState(null);
  const [profile, setProfile] = useState({ name: PLACEHOLDER_NAME, email: '', avatarUrl: '' });

  // A sign-in whose token the keyring could not keep says so once the application it shows is on
  // screen: the box holds the page until it is answered. Scheduled from the sign-in itself, it
  // could open before the application was rendered, over the sign-in form, on a busy machine.
  const [tokenNoticeDue, setTokenNoticeDue] = useState(false);
  useEffect(() => {
    if (!tokenNoticeDue || !signedIn) return undefined;
    return afterNextPaint(() => {
      setTokenNoticeDue(false);
      window.alert(TOKEN_NOT_KEPT);
    });
  }, [tokenNoticeDue, signedIn]);

  const signInWith = useCallback((u) => {
    setUser(u);
    setProfile((p) => ({ ...p, name: u?.username ?? p.name, email: u?.email ?? p.email }));
    setSignedIn(true);
  }, []);

  // The sign-in check at start: a stored token and cached user sign in at once; a token alone asks
  // the backend; no token leaves the gate with a placeholder user.
  useEffect(() => {
    let cancelled = false;
    let grace;
    (async () => {
      const token = await takeEarly('token', readToken);
      grace = setTimeout(() => setChecked(true), CHECK_GRACE_MS);
      const cached = readCachedUser();
      if (cancelled) return;
      if (token && cached) {
        signInWith(cached);
        return;
      }
      if (token) {
        try {
          const u = await getCurrentUser();
          writeCachedUser(u);
          if (!cancelled) signInWith(u);
        } catch (err) {
          console.error('[AUTH] 저장된 로그인 확인 실패:', failureText(err));
          await deleteToken();
          clearCachedUser();
          if (!cancelled) {
            setSignedIn(false);
            setProfile((p) => ({ ...p, name: PLACEHOLDER_NAME, email: PLACEHOLDER_EMAIL }));
          }
        }
        return;
      }
      const u = placeholderUser();
      setUser(u);
      setProfile((p) => ({ ...p, name: u.username, email: u.email }));
    })().finally(() => {
      clearTimeout(grace);
      if (!cancelled) setChecked(true);
    });
    return () => {
      cancelled = true;
      clearTimeout(grace);
    };
  }, [signInWith]);

  const authSucceeded = useCallback(async () => {
    try {
      const u = await getCurrentUser();
      writeCachedUser(u);
      signInWith(u);
      setTokenNoticeDue(tokenLastsThisRunOnly());
      console.log('[AUTH] 로그인 완료:', u.username);
    } catch (err) {
      console.error('[AUTH] 사용자 정보 조회 실패:', failureText(err));
    }
  }, [signInWith]);

  const logOut = useCallback(async () => {
    await logout();
    setSignedIn(false);
    setUser(null);
  }, []);

  const applySettings = useCallback((settings) => setProfile(profileFromSettings(settings)), []);

  return useMemo(
    () => ({ checked, signedIn, user, profile, authSucceeded, logOut, applySettings }),
    [checked, signedIn, user, profile, authSucceeded, logOut, applySettings],
  );
}
