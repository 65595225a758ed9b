// The OAuth setup form: which service is open and its client id and secret (held only until saved).
import { useState } from 'react';
import { alertBox } from './boxes.js';

export function useOAuthForm(setupOAuth) {
  const [service, setService] = useState(null);
  const [clientId, setClientId] = useState('');
  const [clientSecret, setClientSecret] = useState('');

  function submit() {
    if (clientId.trim() === '' || clientSecret.trim() === '') {
      alertBox('Client ID와 Secret을 모두 입력하세요.');
      return Promise.resolve();
    }
    return setupOAuth(service, clientId, clientSecret, () => {
      setClientId('');
      setClientSecret('');
      setService(null);
    });
  }

  return {
    service,
    open: setService,
    close: () => setService(null),
    clientId,
    setClientId,
    clientSecret,
    setClientSecret,
    submit,
  };
}
