// The settings object of the window: loaded when the window opens, edited by the pages, written by
// the apply button; and the footer's status text.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';
import { getCurrentUser } from '../backend/client.js';
import { readToken } from '../backend/token_store.js';
import { failureText } from '../common/failure_text.js';
import { MODEL_TYPE_KEY, initialSettings, overlay } from './settings_defaults.js';
import { SAVED_STATUS, SAVE_FAILED_PREFIX } from './settings_texts.js';
import { useLatest } from '../common/use_latest.js';
import { storeBestEffort } from '../common/best_effort_store.js';

export const STATUS_CLEAR_MS = 2000;

// extraSave: more to store with the same press (the speech settings); it may throw.
export function useSettingsForm({ onSaved, extraSave } = {}) {
  const [settings, setSettings] = useState(initialSettings);
  const [status, setStatus] = useState('');
  const live = useRef(true);
  const clearTimer = useRef(null);

  useEffect(() => {
    live.current = true;
    (async () => {
      try {
        const answer = await invokeCommand(command.load_config);
        if (live.current) setSettings((s) => overlay(s, answer));
      } catch (err) {
        console.error('[SETTINGS] load_config 실패:', failureText(err));
      }
      if (!(await readToken())) return;
      try {
        const user = await getCurrentUser();
        if (live.current)
          setSettings((s) => ({
            ...s,
            userEmail: typeof user.email === 'string' ? user.email : s.userEmail,
            userName: typeof user.username === 'string' ? user.username : s.userName,
          }));
      } catch (err) {
        console.error('사용자 정보 로드 실패:', failureText(err));
      }
    })();
    return () => {
      live.current = false;
      clearTimeout(clearTimer.current);
    };
  }, []);

  const setField = useCallback((key, value) => setSettings((s) => ({ ...s, [key]: value })), []);

  const current = useLatest(settings);

  // A failed write is reported as such and nothing claims the settings were saved.
  const apply = useCallback(async () => {
    const saved = current.current;
    clearTimeout(clearTimer.current);
    // The stored persona only mirrors the settings file: a full storage must not stop the save.
    storeBestEffort(MODEL_TYPE_KEY, saved.modelType, '[SETTINGS] 모델 선택을 저장하지 못했습니다:');
    try {
      await invokeCommand(command.save_config, { config: saved });
      await extraSave?.();
    } catch (err) {
      if (live.current) setStatus(`${SAVE_FAILED_PREFIX}${failureText(err)}`);
      return false;
    }
    if (live.current) {
      setStatus(SAVED_STATUS);
      clearTimer.current = setTimeout(() => setStatus(''), STATUS_CLEAR_MS);
    }
    onSaved?.(saved);
    return true;
  }, [onSaved, extraSave, current]);

  return { settings, setField, status, apply };
}
