// The text-to-speech key and voice id fields. The stored key is never put back into a field: the
// window only knows whether one is set, and keeps it aside so that an unchanged key stays stored.
import { useCallback, useEffect, useRef, useState } from 'react';
import { readSpeechSettings, saveSpeechSettings } from '../voice/speech_settings.js';
import { failureText } from '../common/failure_text.js';
import { useLatest } from '../common/use_latest.js';

export const SPEECH_UNREADABLE = '음성 출력 설정을 읽지 못해 저장하지 않았습니다';

export function useSpeechFields() {
  const [loaded, setLoaded] = useState({ hasKey: false, voiceId: '', failed: false });
  const [newKey, setNewKey] = useState('');
  const [removeKey, setRemoveKey] = useState(false);
  const [voiceId, setVoiceId] = useState('');
  const storedKey = useRef('');
  const current = useLatest({ loaded, newKey, removeKey, voiceId });

  useEffect(() => {
    let live = true;
    readSpeechSettings().then(
      (stored) => {
        if (!live) return;
        storedKey.current = typeof stored?.key === 'string' ? stored.key : '';
        const id = typeof stored?.voiceId === 'string' ? stored.voiceId : '';
        setLoaded({ hasKey: storedKey.current !== '', voiceId: id, failed: false });
        setVoiceId(id);
      },
      (err) => {
        console.error('[SETTINGS] 음성 출력 설정 읽기 실패:', failureText(err));
        if (live) setLoaded((l) => ({ ...l, failed: true }));
      },
    );
    return () => {
      live = false;
    };
  }, []);

  // Called by the apply button; stores only when something changed.
  const save = useCallback(async () => {
    const { loaded: was, newKey: typed, removeKey: remove, voiceId: id } = current.current;
    const changed = typed !== '' || remove || id !== was.voiceId;
    if (!changed) return;
    // Without the stored key a save could wipe it: only a newly typed key may be written then.
    if (was.failed && typed === '') throw new Error(SPEECH_UNREADABLE);
    const key = typed !== '' ? typed : remove ? '' : storedKey.current;
    await saveSpeechSettings({ key, voiceId: id });
    storedKey.current = key;
    setLoaded({ hasKey: key !== '', voiceId: id, failed: false });
    setNewKey('');
    setRemoveKey(false);
  }, [current]);

  return {
    hasKey: (loaded.hasKey && !removeKey) || newKey !== '',
    keyPending: newKey !== '' || removeKey,
    newKey,
    setNewKey: (text) => {
      setNewKey(text);
      if (text !== '') setRemoveKey(false);
    },
    removeKey: () => {
      setNewKey('');
      setRemoveKey(true);
    },
    voiceId,
    setVoiceId,
    save,
  };
}
